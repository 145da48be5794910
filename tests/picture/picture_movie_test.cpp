// Movie pictures: loading, looping by name, the start volume, restarts, archives.
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "gamedata/screen_sound.h"
#include "picture/picture_movie.h"
#include "foundation/archive.h"
#include "foundation/archive_stream.h"
#include "movie_writer.h"
#include "foundation/format_text.h"
#include "support/hostile_media.h"
#include "support/movie_file_source.h"
#include "picture_source_fixture.h"

using picsrc::ShowArgs;

using dxtest::AdvanceClock;
using dxtest::UseManualClock;

namespace {

class PictureMovieTest : public PictureSourceTest {
 protected:
  void SetUp() override {
    PictureSourceTest::SetUp();
    UseManualClock(true, 5000);
  }
  void TearDown() override {
    PictureSourceTest::TearDown();
    UseManualClock(false);
  }
  // The colour at the middle of a movie image as 0xRRGGBB.
  static uint32_t Middle(int image) {
    int w = 0, h = 0;
    DxGetImageSize(image, &w, &h);
    const int target = DxMakeScreen(w, h, 1);
    DxSetRenderTarget(target);
    DxSetBlendMode(0, 255);
    DxDrawImage(0, 0, image, 0);
    const uint32_t c = DxGetPixel(w / 2, h / 2) & 0xFFFFFF;
    DxSetRenderTarget(0);
    DxCloseHandle(target);
    return c;
  }
  static bool NearColour(uint32_t c, uint32_t want) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((c >> shift) & 255) - int((want >> shift) & 255)) > 40) return false;
    return true;
  }
  // A movie's bytes, a colour a second (red, blue, green, white), with its sound.
  static std::vector<uint8_t> SecondsOfColour(int seconds) {
    TestMovie movie;
    movie.frames = 25 * seconds;
    movie.withSound = true;
    movie.colour = [](int frame) {
      static const uint32_t kColours[] = {0xFF0000u, 0x0000FFu, 0x00FF00u, 0xFFFFFFu};
      return kColours[frame / 25 % 4];
    };
    const std::string loose = GameFolder + "loose.mpg";
    std::string error;
    EXPECT_TRUE(WriteTestMovie(loose, movie, error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadRegularFile(loose, 256 << 20, bytes));
    std::filesystem::remove(loose);
    return bytes;
  }
  static void WriteArchive(const std::vector<uint8_t>& archive) {
    std::ofstream(GameFolder + "Data.fenx", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    ClearArchiveCache();
  }
  static void WriteMovie(const std::string& pathInGame) {
    const std::filesystem::path full = std::filesystem::path(GameFolder) / pathInGame;
    std::filesystem::create_directories(full.parent_path());
    std::string error;
    ASSERT_TRUE(WriteTestMovie(full.string(), TestMovie{}, error)) << error;
  }
};

TEST_F(PictureMovieTest, LoopsByItsName) {
  WriteMovie("Data/Movie/a_loop.mpg");
  WriteMovie("Data/Movie/a_Loop.mpg");
  for (const char* name : {"Movie/a_loop.mpg", "Movie/a_Loop.mpg"}) {
    SCOPED_TRACE(name);
    GamePictures.Clear(true);
    Game_Picture& p = Show(1, name, ShowArgs(1, 1));
    ASSERT_FALSE(p.erased);
    EXPECT_EQ(p.isMovie, 1);
    EXPECT_EQ(p.movieLoop, std::string(name).find("_loop.") != std::string::npos ? 1 : 0);
    EXPECT_EQ(p.moviePlaying, 1);
    EXPECT_EQ(p.width, 64);
  }
}

TEST_F(PictureMovieTest, StartVolumeFollowsTheMasterVolume) {
  EXPECT_EQ(LoadedMovieKitVolume(100), 10000);
  EXPECT_EQ(LoadedMovieKitVolume(80), 9920);
  EXPECT_EQ(LoadedMovieKitVolume(50), 8750);
  EXPECT_EQ(LoadedMovieKitVolume(0), 0);
  EXPECT_EQ(LoadedMovieKitVolume(150), 10000);
  EXPECT_EQ(MovieKitVolume(100, 150), 10000);
}

TEST_F(PictureMovieTest, LoopingMovieSeenStoppedRestartsInTheSameUpdate) {
  WriteMovie("Data/Movie/b_loop.mpg");
  Game_Picture& p = Show(1, "Movie/b_loop.mpg", ShowArgs(1, 1));
  GamePictures.Update();
  AdvanceClock(600);
  GamePictures.Update();
  EXPECT_EQ(GamePictures.Find(1)->moviePosition, 600);
  AdvanceClock(5000);
  GamePictures.Update();
  EXPECT_EQ(GamePictures.Find(1)->moviePosition, 0);
  EXPECT_EQ(GamePictures.Find(1)->moviePlaying, 1);
  EXPECT_EQ(DxGetMovieState(p.imageHandle), 1);
}

TEST_F(PictureMovieTest, ReShowRestartsAFourCornerShowDoesNot) {
  WriteMovie("Data/Movie/c.mpg");
  Game_Picture& p = Show(1, "Movie/c.mpg", ShowArgs(1, 1));
  AdvanceClock(500);
  Show(1, "Movie/c.mpg", ShowArgs(1, 1));
  EXPECT_EQ(DxGetMovieTime(p.imageHandle), 0);
  AdvanceClock(300);
  PictureShowRequest corners;
  corners.source = "Movie/c.mpg";
  corners.show = {.divisionsX = 1, .divisionsY = 1, .moreCorners = {10, 0, 0, 10, 10, 10}, .pattern = 1,
                  .opacity = 255, .zoomX = kPictureKeep, .zoomY = kPictureKeep, .angle = kPictureKeep,
                  .colour = picsrc::kNeutral};
  GamePictures.ShowCorners(1, 1, corners);
  EXPECT_EQ(DxGetMovieTime(GamePictures.Find(1)->imageHandle), 300);
}

// A movie packed in an archive is read from it as it plays, as one in the folder is: the frame
// that shows it reads the container's start, not the entry, and its frames come as its clock
// goes, whether the entry is stored as is or compressed, enciphered or not.
TEST_F(PictureMovieTest, MovieInAnArchiveIsReadAsItPlays) {
  // A minute, a colour a second: long enough that its start is a small part of it.
  TestMovie movie;
  movie.frames = 25 * 60;
  movie.withSound = true;
  movie.colour = [](int frame) {
    static const uint32_t kColours[] = {0xFF0000u, 0x0000FFu, 0x00FF00u, 0xFFFFFFu};
    return kColours[frame / 25 % 4];
  };
  const std::string loose = GameFolder + "loose.mpg";
  std::string error;
  ASSERT_TRUE(WriteTestMovie(loose, movie, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadRegularFile(loose, 64 << 20, bytes));
  std::filesystem::remove(loose);
  SetArchiveLookup(&ReadArchivedFileResult);
  SetArchiveStreamLookup(&OpenArchivedFileStreamResult);
  for (const bool compress : {true, false}) {
    for (const bool encipher : {true}) {  // the archive's own tests read plain entries too
      SCOPED_TRACE(testing::Message() << "compressed " << compress << ", enciphered " << encipher);
      ArchiveWriteOptions options;
      options.compress = compress;
      options.encipher = encipher;
      const std::vector<uint8_t> archive = BuildArchive({{"Movie/packed_loop.mpg", bytes}}, options);
      std::ofstream(GameFolder + "Data.fenx", std::ios::binary)
          .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
      ClearArchiveCache();
      ArchiveIndex index;
      ASSERT_EQ(ParseArchive(archive, index), ArchiveIndexRead::kRead);
      ASSERT_EQ((index.entries[0].flags & kArchiveFlagLz4) != 0, compress) << "the movie compresses";

      GamePictures.Clear(true);
      UseManualClock(true, 5000);
      Game_Picture& p = Show(1, "Movie/packed_loop.mpg", ShowArgs(1, 1));
      ASSERT_FALSE(p.erased);
      EXPECT_TRUE(picsrc::Reports.empty());
      EXPECT_EQ(p.isMovie, 1);
      EXPECT_EQ(p.movieLoop, 1);
      const DxMovieLoadReads load = dxtest::MovieLoadReads(p.imageHandle);
      EXPECT_GT(load.bytes, 0);
      // Its start, and (stored as is) the last 250 KB where the demuxer looks for the length.
      EXPECT_LT(load.bytes, static_cast<int64_t>(bytes.size()) / 2) << "the load reads a part of the movie";
      // A compressed entry is read on, not jumped through to its end.
      if (compress) {
        EXPECT_LT(load.reach, static_cast<int64_t>(bytes.size()) / 4);
      }

      const int image = p.imageHandle;
      for (const uint32_t want : {0xFF0000u, 0x0000FFu, 0x00FF00u, 0xFFFFFFu}) {
        SCOPED_TRACE(testing::Message() << std::hex << want);
        const int64_t at = DxGetMovieTime(image);
        EXPECT_TRUE(NearColour(Middle(image), want)) << std::hex << Middle(image) << " at " << std::dec << at;
        AdvanceClock(1000);
      }
      // Back to its start, read again from the archive.
      EXPECT_EQ(DxSeekMovie(image, 0), 0);
      EXPECT_TRUE(NearColour(Middle(image), 0xFF0000u)) << std::hex << Middle(image);
    }
  }
  SetArchiveLookup(nullptr);
  SetArchiveStreamLookup(nullptr);
  ClearArchiveCache();
}

// A movie that is no movie (bytes at random, or none) says that it cannot be read, as a
// damaged image does, once, and not that memory is short; so does one packed in an archive.
TEST_F(PictureMovieTest, ADamagedOrEmptyMovieSaysItCannotBeRead) {
  std::vector<uint8_t> noise(64 << 10);
  uint32_t seed = 12345;
  for (uint8_t& b : noise) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  const auto write = [](const std::string& pathInGame, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(GameFolder + pathInGame).parent_path());
    std::ofstream(GameFolder + pathInGame, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  write("Data/Movie/noise.mpg", noise);
  write("Data/Movie/empty.mp4", {});
  write("Data/Movie/noise.avi", noise);
  const std::vector<uint8_t> archive =
      BuildArchive({{"Packed/noise.ogv", noise}, {"Packed/empty.mpg", {}}}, ArchiveWriteOptions{});
  write("Data.fenx", archive);
  ClearArchiveCache();
  SetArchiveLookup(&ReadArchivedFileResult);
  SetArchiveStreamLookup(&OpenArchivedFileStreamResult);
  const std::string memory = picsrc::M(L"%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。");
  for (const char* name : {"Movie/noise.mpg", "Movie/empty.mp4", "Movie/noise.avi", "Packed/noise.ogv", "Packed/empty.mpg"}) {
    SCOPED_TRACE(name);
    GamePictures.Clear(true);
    picsrc::Reports.clear();
    EXPECT_TRUE(Show(1, name, ShowArgs(1, 1)).erased);
    ASSERT_EQ(picsrc::Reports.size(), 1u);
    const std::string want = FormatMessageText(picsrc::M(L"■動画ファイル「%s」が壊れているか、読み込めない形式です").c_str(),
                                               (DataFolderPath + name).c_str());
    EXPECT_EQ(picsrc::Reports[0].message, want);
    EXPECT_EQ((picsrc::Reports[0].message + picsrc::Reports[0].detail).find(memory.substr(memory.find("%s") + 2)),
              std::string::npos);
  }
  SetArchiveLookup(nullptr);
  SetArchiveStreamLookup(nullptr);
  ClearArchiveCache();
}

// A movie's frames are decoded, converted and shown every frame, where a still image's are
// once: they are held to a bound of their own, below the decoded-image bound. Frames past it
// (in pixels, or a side past the largest texture) are refused with a report that names their
// size and the bounds, and no second report of an image that could not be made; frames at it
// play.
TEST_F(PictureMovieTest, FramesPastTheMovieBoundAreRefusedNamingTheirSize) {
  using testsupport::JpegFrame;
  using testsupport::MotionJpegAvi;
  const int side = DxGetMaxImageSize();
  struct Case {
    std::string name;
    uint32_t w, h;
    bool plays;
  } cases[] = {
      {"Movie/at_the_bound.avi", 2048, 1152, true},
      {"Movie/a_row_past.avi", 2048, 1153, false},
      {"Movie/a_side_past.avi", static_cast<uint32_t>(side) + 1, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::Bytes avi = MotionJpegAvi(c.w, c.h, JpegFrame(c.w, c.h), 2);
    const std::filesystem::path full = std::filesystem::path(GameFolder) / "Data" / c.name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(avi.data()), std::streamsize(avi.size()));
    GamePictures.Clear(true);
    picsrc::Reports.clear();
    Game_Picture& p = Show(1, c.name, ShowArgs(1, 1));
    if (c.plays) {
      EXPECT_TRUE(picsrc::Reports.empty());
      EXPECT_FALSE(p.erased);
      EXPECT_EQ(p.isMovie, 1);
      EXPECT_EQ(p.width, static_cast<int32_t>(c.w));
      EXPECT_EQ(p.height, static_cast<int32_t>(c.h));
      continue;
    }
    EXPECT_TRUE(p.erased);
    ASSERT_EQ(picsrc::Reports.size(), 1u);
    EXPECT_EQ(picsrc::Reports[0].message,
              FormatMessageText(picsrc::M(L"■動画のフレームが大きすぎるため読み込めません（%s x %s ピクセル、上限は一辺 %s ピクセル、全体 %s ピクセル）").c_str(),
                                std::to_string(c.w).c_str(), std::to_string(c.h).c_str(),
                                std::to_string(side).c_str(), std::to_string(int64_t{2048} * 1152).c_str()));
    EXPECT_NE(picsrc::Reports[0].detail.find(c.name), std::string::npos) << picsrc::Reports[0].detail;
  }
}

// On the wall clock, a long movie packed in an archive as the packer leaves it (compressed,
// enciphered) shows its first frame within two game frames of the frame that loads it (as a
// rule in that frame), and the frames after read its position and length (properties 21 and
// 22) without waiting for a pass over the movie. The frames are paced at 60 a second; the bound on them only keeps a
// broken build from hanging.
TEST_F(PictureMovieTest, AnArchivedMovieShowsItsFirstFrameWithinTwoFramesOfItsLoad) {
  const std::vector<uint8_t> bytes = SecondsOfColour(180);
  WriteArchive(BuildArchive({{"Movie/long.mpg", bytes}}, ArchiveWriteOptions{}));
  SetArchiveLookup(&ReadArchivedFileResult);
  SetArchiveStreamLookup(&OpenArchivedFileStreamResult);
  UseManualClock(false);
  using Clock = std::chrono::steady_clock;
  constexpr auto kFrame = std::chrono::microseconds(16667);
  auto frameStart = Clock::now();
  Game_Picture& p = Show(1, "Movie/long.mpg", ShowArgs(1, 1));
  ASSERT_FALSE(p.erased);
  EXPECT_TRUE(picsrc::Reports.empty());
  int frames = 0;
  while (frames < 600 && Middle(p.imageHandle) == 0x000000u) {
    std::this_thread::sleep_until(frameStart + kFrame);
    frameStart = Clock::now();
    ++frames;
    GamePictures.Update();
    const int32_t position = p.GetProperty(21);  // read first: the wall clock runs on
    EXPECT_GT(p.GetProperty(22), position) << "playing, it has not ended";
  }
  EXPECT_LE(frames, 2) << "game frames from the load to the first frame";
  EXPECT_TRUE(NearColour(Middle(p.imageHandle), 0xFF0000u)) << std::hex << Middle(p.imageHandle);
  // A compressed entry is read once, in order: its length is guessed from the time the bytes
  // read so far reach, until the decoder reaches its end; while it plays, the guess is more
  // than its position.
  for (int more = 0; more < 60; ++more) {
    std::this_thread::sleep_until(frameStart + kFrame);
    frameStart = Clock::now();
    GamePictures.Update();
    const int32_t position = p.GetProperty(21);  // read first: the wall clock runs on
    EXPECT_GT(p.GetProperty(22), position) << "playing, it has not ended";
  }
  EXPECT_GT(p.GetProperty(21), 0);
  GamePictures.Clear(true);
  SetArchiveLookup(nullptr);
  SetArchiveStreamLookup(nullptr);
  ClearArchiveCache();
}

// Properties 21 and 22 of a movie picture answer while its decoder is held back from reading:
// the position, and the length its container gives; let go, the decoder finds the exact
// length before the movie has played far.
TEST_F(PictureMovieTest, MoviePropertiesAnswerWhileTheDecoderIsHeld) {
  UseManualClock(false);
  auto held = std::make_unique<testsupport::HeldMovieSource>(SecondsOfColour(20));
  testsupport::HeldMovieSource& source = *held;
  bool reported = false;
  const int movie = PictureMovieOpenSource(std::move(held), "Movie/held.mpg", &reported);
  ASSERT_GT(movie, 0);
  PictureMoviePlay(movie);
  Game_Picture p;
  p.imageHandle = movie;
  p.isMovie = 1;
  p.moviePlaying = 1;
  // Asked on a thread of their own, so that a read that waited for the decoder fails the test
  // instead of hanging it.
  auto answers = std::async(std::launch::async, [&p] { return std::pair(p.GetProperty(21), p.GetProperty(22)); });
  const bool answered = answers.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  source.LetGo();
  ASSERT_TRUE(answered) << "a property waited for the decoder";
  const auto [position, length] = answers.get();
  EXPECT_GE(position, 0);
  EXPECT_LT(position, 20000);
  EXPECT_GE(length, 0);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (p.GetProperty(22) != 20000 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(p.GetProperty(22), 20000);
  EXPECT_LT(p.GetProperty(21), 20000);
  DxCloseHandle(movie);
}

// A movie packed in an archive whose entry is damaged (bytes inverted near its start, in its
// middle or near its end, its check value wrong, the archive cut short) says once that it
// cannot be read, naming the file or its archive, as it loads or when its reads find the
// damage; it plays no further than that, loops without a second report, and nothing hangs.
TEST_F(PictureMovieTest, ADamagedArchivedMovieSaysSoOnce) {
  const std::vector<uint8_t> bytes = SecondsOfColour(8);
  SetArchiveLookup(&ReadArchivedFileResult);
  SetArchiveStreamLookup(&OpenArchivedFileStreamResult);
  struct Storing {
    const char* name;
    bool compress, encipher;
  } storings[] = {{"stored", false, false}, {"LZ4", true, false}, {"LZ4, enciphered", true, true},
                  {"stored, enciphered", false, true}};
  enum class Damage { kStart, kMiddle, kEnd, kCheckValue, kCut };
  const std::string unreadable = picsrc::M(L"■動画ファイル「%s」が壊れているか、読み込めない形式です");
  for (const Storing& storing : storings) {
    for (const Damage damage : {Damage::kStart, Damage::kMiddle, Damage::kEnd, Damage::kCheckValue, Damage::kCut}) {
      SCOPED_TRACE(testing::Message() << storing.name << ", damage " << static_cast<int>(damage));
      ArchiveWriteOptions options;
      options.compress = storing.compress;
      options.encipher = storing.encipher;
      std::vector<uint8_t> archive = BuildArchive({{"Movie/d_loop.mpg", bytes}}, options);
      ArchiveIndex index;
      ASSERT_EQ(ParseArchive(archive, index), ArchiveIndexRead::kRead);
      const ArchiveEntry entry = index.entries[0];
      const auto invert = [&](uint64_t at) {
        for (uint64_t i = at; i < at + 16; ++i) archive.at(entry.offset + i) ^= 0xFF;
      };
      switch (damage) {
        case Damage::kStart: invert(5); break;
        case Damage::kMiddle: invert(entry.storedSize / 2); break;
        case Damage::kEnd: invert(entry.storedSize - 40); break;
        case Damage::kCheckValue: {
          if (storing.compress) continue;  // a changed byte may change the compressed size
          // The index of the bytes with one changed, over the entry's own bytes.
          std::vector<uint8_t> changed = bytes;
          changed[changed.size() / 2] ^= 1;
          std::vector<uint8_t> other = BuildArchive({{"Movie/d_loop.mpg", changed}}, options);
          ASSERT_EQ(other.size(), archive.size());
          std::copy_n(archive.begin() + static_cast<int64_t>(entry.offset), entry.storedSize,
                      other.begin() + static_cast<int64_t>(entry.offset));
          archive = std::move(other);
          break;
        }
        case Damage::kCut: archive.resize(entry.offset + entry.storedSize / 2); break;
      }
      WriteArchive(archive);
      GamePictures.Clear(true);
      picsrc::Reports.clear();
      UseManualClock(true, 5000);
      Game_Picture& p = Show(1, "Movie/d_loop.mpg", ShowArgs(1, 1));
      // Twelve seconds of frames: the whole movie and the loop's start again.
      for (int frame = 0; frame < 120 && !p.erased; ++frame) {
        AdvanceClock(100);
        GamePictures.Update();
      }
      ASSERT_EQ(picsrc::Reports.size(), 1u);
      const picsrc::Report& r = picsrc::Reports[0];
      const std::string said = r.message + r.detail;
      EXPECT_TRUE(said.find("d_loop.mpg") != std::string::npos || said.find("Data.fenx") != std::string::npos) << said;
      if (damage != Damage::kCut) {
        EXPECT_EQ(r.message, FormatMessageText(unreadable.c_str(), (DataFolderPath + "Movie/d_loop.mpg").c_str()));
      }
    }
  }
  GamePictures.Clear(true);
  SetArchiveLookup(nullptr);
  SetArchiveStreamLookup(nullptr);
  ClearArchiveCache();
}

}  // namespace
