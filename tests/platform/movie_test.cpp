// Movies in the kit: frames on the texture at the kit clock's time, play, pause, seek,
// speed and the end; still images and bad handles.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "movie_writer.h"
#include "platform/byte_source.h"
#include "platform/dx.h"
#include "platform/movie_library.h"
#include "support/headless_kit.h"
#include "support/hostile_media.h"
#include "support/movie_file_source.h"

using dxtest::AdvanceClock;
using dxtest::UseManualClock;

namespace {

// The frames' bound the player gives movies: a decoded image's.
constexpr int64_t kFramePixels = int64_t{8192} * 8192;

// Half a second of red, then half a second of blue, at 25 frames per second (64 x 48 unless
// said otherwise).
std::vector<uint8_t> RedThenBlue(bool withSound, int width = 64, int height = 48) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "movie_test_red_blue.mpg";
  TestMovie m;
  m.withSound = withSound;
  m.width = width;
  m.height = height;
  m.colour = [](int frame) { return frame < 13 ? 0xFF0000u : 0x0000FFu; };
  std::string error;
  EXPECT_TRUE(WriteTestMovie(path.string(), m, error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return bytes;
}

// A movie of the bytes, read from a file as the player reads one.
int LoadBytes(const std::vector<uint8_t>& bytes, int64_t maxPixels, DxMovieRefusal* refusal = nullptr) {
  return DxLoadMovieSource(testsupport::MovieFileSource(bytes), maxPixels, refusal);
}

class MovieTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 48); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override { UseManualClock(true, 1000); }
  void TearDown() override { UseManualClock(false); }

  // The colour at (x, y) of the movie's texture (by default its middle) as 0xRRGGBB, drawn
  // over white (with its alpha, or without).
  static uint32_t Middle(int movie, int x = 32, int y = 24, int useAlpha = 1) {
    const int target = DxMakeScreen(64, 48, 1);
    DxSetRenderTarget(target);
    DxSetBlendMode(0, 255);
    DxDrawRect(0, 0, 64, 48, DxPackColor(255, 255, 255), 1);
    DxDrawImage(0, 0, movie, useAlpha);
    const uint32_t c = DxGetPixel(x, y) & 0xFFFFFF;
    DxSetRenderTarget(0);
    DxCloseHandle(target);
    return c;
  }
  static bool Near(uint32_t c, uint32_t want) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((c >> shift) & 255) - int((want >> shift) & 255)) > 40) return false;
    return true;
  }
};

// Without one of its libraries no movie loads (said once); with it back, movies load.
TEST_F(MovieTest, WithoutItsLibrariesNoMovieLoads) {
  const std::vector<uint8_t> bytes = RedThenBlue(false);
  SharedLibrary& scaler = TheMovieLibraries().swscale;
  const std::string name = scaler.Soname();
  scaler.ReopenForTest("libswscale-missing.so.0");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadBytes(bytes, kFramePixels), -1);
  EXPECT_EQ(LoadBytes(bytes, kFramePixels), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("libswscale-missing.so.0 cannot be opened, movies off"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
  scaler.ReopenForTest(name);
  const int movie = LoadBytes(bytes, kFramePixels);
  EXPECT_GT(movie, 0);
  DxCloseHandle(movie);
}

TEST_F(MovieTest, FramesFollowTheClock) {
  for (bool withSound : {false, true}) {
    SCOPED_TRACE(withSound);
    const int movie = LoadBytes(RedThenBlue(withSound), kFramePixels);
    ASSERT_GT(movie, 0);
    EXPECT_TRUE(DxIsMovie(movie));
    int w = 0, h = 0;
    DxGetImageSize(movie, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_DOUBLE_EQ(DxGetMovieFrameTime(movie), 40.0);
    EXPECT_EQ(DxGetMovieState(movie), 0);
    EXPECT_TRUE(Near(Middle(movie), 0xFF0000)) << std::hex << Middle(movie);
    EXPECT_TRUE(Near(Middle(movie, 32, 24, 0), 0xFF0000)) << "opaque without its alpha too";

    EXPECT_EQ(DxPlayMovie(movie), 0);
    AdvanceClock(200);
    EXPECT_EQ(DxGetMovieTime(movie), 200);
    EXPECT_TRUE(Near(Middle(movie), 0xFF0000));
    AdvanceClock(500);
    EXPECT_EQ(DxGetMovieTime(movie), 700);
    EXPECT_EQ(DxGetMovieState(movie), 1);
    EXPECT_TRUE(Near(Middle(movie), 0x0000FF)) << std::hex << Middle(movie);

    // Paused, the clock goes on without it; half speed after.
    DxPauseMovie(movie);
    AdvanceClock(100);
    EXPECT_EQ(DxGetMovieTime(movie), 700);
    DxSetMovieSpeed(movie, 0.5);
    DxPlayMovie(movie);
    AdvanceClock(100);
    EXPECT_EQ(DxGetMovieTime(movie), 750);

    // At its end it stops; a seek to 0 shows the first frame again.
    AdvanceClock(2000);
    EXPECT_EQ(DxGetMovieState(movie), 0);
    EXPECT_EQ(DxGetMovieTime(movie), 1000);
    EXPECT_EQ(DxGetMovieFrameCount(movie), 25);
    EXPECT_EQ(DxSeekMovie(movie, 0), 0);
    EXPECT_EQ(DxGetMovieTime(movie), 0);
    EXPECT_TRUE(Near(Middle(movie), 0xFF0000));
    EXPECT_EQ(DxSetMovieVolume(movie, 20000), 0);

    // Its cells share its texture; closing it leaves no movie behind.
    const int cell = DxCreateSubImage(0, 0, 32, 24, movie);
    EXPECT_EQ(DxCloseHandle(movie), 0);
    EXPECT_FALSE(DxIsMovie(movie));
    EXPECT_EQ(DxGetMovieTime(movie), -1);
    DxCloseHandle(cell);
  }
}

TEST_F(MovieTest, StillImagesAndOtherHandles) {
  const int soft = DxCreateSoftImage(2, 2);
  const int still = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  EXPECT_EQ(DxPlayMovie(still), 0);
  EXPECT_EQ(DxSeekMovie(still, 0), 0);
  EXPECT_EQ(DxGetMovieState(still), -1);
  EXPECT_EQ(DxPlayMovie(-1), -1);
  EXPECT_EQ(DxPlayMovie(123456), -1);
  DxCloseHandle(still);
  EXPECT_EQ(LoadBytes({}, kFramePixels), -1);
  EXPECT_EQ(LoadBytes(std::vector<uint8_t>(1000, 7), kFramePixels), -1);
}

// Frames are held to the bound a decoded image has, not only to the largest texture side:
// frames the container says are larger are refused before any frame is decoded, and frames
// larger than the container says are not decoded. The 12288 x 12288 frames would take
// 150 MB each: the process's peak shows whether one was decoded.
TEST_F(MovieTest, FramesPastThePixelBoundAreNotDecoded) {
  using testsupport::JpegFrame;
  using testsupport::MotionJpegAvi;
  struct Case {
    const char* name;
    std::vector<uint8_t> avi;
    int64_t maxPixels;
    int shownSide;  // 0: refused
    bool shown;     // its flat grey frames show
  } cases[] = {
      {"frames of 16 x 16", MotionJpegAvi(16, 16, JpegFrame(16, 16), 3), kFramePixels, 16, true},
      {"frames of 64 x 64 past a bound of 4000 pixels", MotionJpegAvi(64, 64, JpegFrame(64, 64), 3), 4000, 0, false},
      {"frames of 12288 x 12288", MotionJpegAvi(12288, 12288, JpegFrame(12288, 12288), 3), kFramePixels, 0, false},
      {"frames of 12288 x 12288 said to be 16 x 16", MotionJpegAvi(16, 16, JpegFrame(12288, 12288), 3), kFramePixels, 16,
       false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long peakBefore = usage.ru_maxrss;
    const int movie = LoadBytes(std::move(c.avi), c.maxPixels);
    if (movie > 0) {
      DxPlayMovie(movie);
      AdvanceClock(200);
      DxGetMovieTime(movie);
    }
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss - peakBefore, 64 * 1024);
    if (c.shownSide == 0) {
      EXPECT_EQ(movie, -1);
      continue;
    }
    ASSERT_GT(movie, 0);
    int w = 0, h = 0;
    DxGetImageSize(movie, &w, &h);
    EXPECT_EQ(w, c.shownSide);
    EXPECT_EQ(h, c.shownSide);
    if (c.shown) {
      EXPECT_TRUE(Near(Middle(movie, 8, 8), 0x808080)) << std::hex << Middle(movie, 8, 8);
    } else {
      EXPECT_EQ(Middle(movie, 8, 8), 0x000000u) << "opaque black until a frame comes";
    }
    DxCloseHandle(movie);
  }
}

// A movie decodes a few frames ahead of its clock on its own thread, and the frame thread
// shows the newest frame its clock reached. A movie far behind its clock (played fast, or on
// a slow machine) shows the frame due and drops the frames between: they are not converted.
// Here the clock jumps 700 ms in one step over a red-then-blue movie of 320 x 240, whose
// frames turn blue at 520 ms: 18 frames are due by then.
TEST_F(MovieTest, AMovieBehindItsClockShowsTheFrameDueWithoutConvertingThoseBetween) {
  const int movie = LoadBytes(RedThenBlue(false, 320, 240), kFramePixels);
  ASSERT_GT(movie, 0);
  EXPECT_TRUE(Near(Middle(movie), 0xFF0000));
  DxPlayMovie(movie);
  AdvanceClock(700);
  EXPECT_EQ(DxGetMovieTime(movie), 700);
  EXPECT_TRUE(Near(Middle(movie), 0x0000FF)) << std::hex << Middle(movie);
  // At most: the first frame and three beyond it decoded ahead of the clock at 0, then the
  // frame due at 700 and three beyond it.
  EXPECT_LE(dxtest::MovieFramesConverted(movie), 8);
  // Played on a frame at a time to its end, it converts each frame from 680 to 960 once: the
  // first two frames (shown at the load), at most two more of those decoded ahead, and these
  // eight.
  for (int i = 0; i < 10; ++i) {
    AdvanceClock(40);
    DxGetMovieTime(movie);
  }
  EXPECT_EQ(DxGetMovieState(movie), 0);
  EXPECT_GE(dxtest::MovieFramesConverted(movie), 10);
  EXPECT_LE(dxtest::MovieFramesConverted(movie), 12);
  EXPECT_EQ(dxtest::MovieFramesConverted(-1), -1);
  DxCloseHandle(movie);
}

// A movie closed while its thread decodes (ahead of its clock, or after a seek) stops that
// thread first; the kit closing with movies open does too (the sanitizers see any frame
// buffer or decoder touched after it is gone).
TEST_F(MovieTest, ClosingAMovieWhileItDecodesStopsItsThread) {
  const std::vector<uint8_t> bytes = RedThenBlue(true, 320, 240);
  for (int seekTo : {-1, 0, 300, 2000}) {
    SCOPED_TRACE(seekTo);
    const int movie = LoadBytes(bytes, kFramePixels);
    ASSERT_GT(movie, 0);
    DxPlayMovie(movie);
    if (seekTo >= 0) DxSeekMovie(movie, seekTo);
    EXPECT_EQ(DxCloseHandle(movie), 0);
    EXPECT_FALSE(DxIsMovie(movie));
  }
}

// A movie set back to 0 shows its first frame again and plays each frame once more; one seek
// to a later time shows the frame due there.
TEST_F(MovieTest, SeeksShowTheFrameDueAtTheirTime) {
  const int movie = LoadBytes(RedThenBlue(false), kFramePixels);
  ASSERT_GT(movie, 0);
  DxPlayMovie(movie);
  struct Step {
    int seekTo;  // -1: none
    int advance;
    uint32_t colour;
  } steps[] = {{600, 0, 0x0000FF}, {0, 0, 0xFF0000}, {-1, 300, 0xFF0000}, {-1, 300, 0x0000FF},
               {100, 0, 0xFF0000}, {540, 0, 0x0000FF}, {-1, 2000, 0x0000FF}, {0, 0, 0xFF0000}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.seekTo << " +" << s.advance);
    if (s.seekTo >= 0) {
      EXPECT_EQ(DxSeekMovie(movie, s.seekTo), 0);
    }
    AdvanceClock(s.advance);
    DxGetMovieTime(movie);
    EXPECT_TRUE(Near(Middle(movie), s.colour)) << std::hex << Middle(movie);
  }
  DxCloseHandle(movie);
}

// A movie read from its open file as it plays owns the descriptor: it is closed with the
// movie, or at once when no movie loads.
TEST_F(MovieTest, AMovieOwnsItsOpenFile) {
  const std::vector<uint8_t> bytes = RedThenBlue(true);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("movie_file_" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const auto descriptorOpen = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };

  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  const int movie = DxLoadMovieSource(MakeFileByteSource(file, static_cast<int64_t>(bytes.size())), kFramePixels);
  ASSERT_GT(movie, 0);
  EXPECT_EQ(DxPlayMovie(movie), 0);
  AdvanceClock(700);
  EXPECT_EQ(DxGetMovieTime(movie), 700);
  EXPECT_TRUE(descriptorOpen(file));
  DxCloseHandle(movie);
  EXPECT_FALSE(descriptorOpen(file)) << "closed with the movie";

  std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a movie at all";
  const int notAMovie = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(notAMovie, 0);
  EXPECT_EQ(DxLoadMovieSource(MakeFileByteSource(notAMovie, 18), kFramePixels), -1);
  EXPECT_FALSE(descriptorOpen(notAMovie)) << "closed when no movie loads";
  std::filesystem::remove(path);
}

// A source read as a stream (a compressed archive entry, whose jumps ahead cost every byte
// between): the load reads on from the movie's start and never jumps to its end, and the movie
// plays and seeks back as one in memory does.
class StreamOnlySource final : public DxByteSource {
 public:
  explicit StreamOnlySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  int64_t ReadAt(int64_t at, uint8_t* out, int64_t size) override {
    const int64_t n = std::min(size, Size() - at);
    if (n <= 0) return 0;
    std::copy_n(bytes_.data() + at, n, out);
    return n;
  }
  bool CheapJumps() const override { return false; }

 private:
  std::vector<uint8_t> bytes_;
};

TEST_F(MovieTest, AMovieReadAsAStreamLoadsFromItsStartAndPlays) {
  // A minute, red then blue each second: long enough that its start is a small part of it.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("movie_stream_" + std::to_string(::getpid()));
  TestMovie m;
  m.frames = 25 * 60;
  m.withSound = true;
  m.colour = [](int frame) { return (frame / 25) % 2 == 0 ? 0xFF0000u : 0x0000FFu; };
  std::string error;
  ASSERT_TRUE(WriteTestMovie(path.string(), m, error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  const int64_t size = static_cast<int64_t>(bytes.size());

  const int movie = DxLoadMovieSource(std::make_unique<StreamOnlySource>(bytes), kFramePixels);
  ASSERT_GT(movie, 0);
  const DxMovieLoadReads load = dxtest::MovieLoadReads(movie);
  EXPECT_GT(load.bytes, 0);
  EXPECT_LT(load.reach, size / 4) << "of " << size;
  EXPECT_EQ(DxPlayMovie(movie), 0);
  for (int second = 0; second < 8; ++second) {
    EXPECT_EQ(DxGetMovieTime(movie), second * 1000);  // asked about, it shows the frame due
    EXPECT_TRUE(Near(Middle(movie), second % 2 == 0 ? 0xFF0000 : 0x0000FF)) << second << ": " << std::hex << Middle(movie);
    AdvanceClock(1000);
  }
  // Read as a stream, its length is guessed from the time the bytes read so far reach: more
  // than it has played.
  EXPECT_GT(DxGetMovieFrameCount(movie), 25 * 8);
  EXPECT_EQ(DxSeekMovie(movie, 5500), 0);
  EXPECT_TRUE(Near(Middle(movie), 0x0000FF)) << std::hex << Middle(movie);
  EXPECT_EQ(DxSeekMovie(movie, 1200), 0);
  EXPECT_TRUE(Near(Middle(movie), 0x0000FF)) << std::hex << Middle(movie);
  EXPECT_EQ(DxSeekMovie(movie, 300), 0);
  EXPECT_TRUE(Near(Middle(movie), 0xFF0000)) << std::hex << Middle(movie);
  // Played to its end, it has its length.
  EXPECT_EQ(DxSeekMovie(movie, 59000), 0);
  AdvanceClock(2000);
  EXPECT_EQ(DxGetMovieState(movie), 0);
  EXPECT_EQ(DxGetMovieTime(movie), 60000);
  EXPECT_EQ(DxGetMovieFrameCount(movie), 25 * 60);
  DxCloseHandle(movie);
}

// Ten seconds of red at 25 frames a second, with its sound: its bytes go far beyond what the
// load and the first frames read.
std::vector<uint8_t> TenSeconds() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("movie_ten_" + std::to_string(::getpid()));
  TestMovie m;
  m.frames = 250;
  m.withSound = true;
  std::string error;
  EXPECT_TRUE(WriteTestMovie(path.string(), m, error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return bytes;
}

// Asked about a movie whose decoding thread may read nothing after the load, the frame thread
// has its answers at once (on the wall clock, where it does not wait for frames): a frame
// count (of the length its container gives), the frame time, the time and the state. Let go,
// the movie finds its exact length before it plays far, and plays to that end.
TEST_F(MovieTest, AMovieAnswersWhileItsDecoderIsHeld) {
  UseManualClock(false);
  auto held = std::make_unique<testsupport::HeldMovieSource>(TenSeconds());
  testsupport::HeldMovieSource& source = *held;
  const int movie = DxLoadMovieSource(std::move(held), kFramePixels);
  ASSERT_GT(movie, 0);
  DxPlayMovie(movie);
  // Asked on a thread of its own, so that an answer that waited for the decoder fails the
  // test instead of hanging it.
  auto answers = std::async(std::launch::async, [movie] {
    return std::vector<int64_t>{DxGetMovieFrameCount(movie), static_cast<int64_t>(DxGetMovieFrameTime(movie)),
                                DxGetMovieTime(movie) >= 0, DxGetMovieState(movie)};
  });
  const bool answered = answers.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  source.LetGo();
  ASSERT_TRUE(answered) << "an answer waited for the decoder";
  const std::vector<int64_t> got = answers.get();
  EXPECT_GT(got[0], 0);
  EXPECT_EQ(got[1], 40);
  EXPECT_EQ(got[2], 1);
  EXPECT_EQ(got[3], 1);

  // While its clock stands at its start, the decoder, with no frame to decode, reads the
  // movie through for its length: the count is exact long before the end.
  UseManualClock(true, 1000);
  DxSeekMovie(movie, 0);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (DxGetMovieFrameCount(movie) != 250 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(DxGetMovieFrameCount(movie), 250);
  EXPECT_EQ(DxGetMovieTime(movie), 0);
  AdvanceClock(11000);
  EXPECT_EQ(DxGetMovieState(movie), 0);
  EXPECT_EQ(DxGetMovieFrameCount(movie), 250);
  EXPECT_EQ(DxGetMovieTime(movie), 10000);
  DxCloseHandle(movie);
}

// A source whose reads from a place on fail: as damaged bytes, or as a read error. It is read
// on as a stream (as a compressed archive entry is), so that the load reads only its start.
class FailingSource final : public DxByteSource {
 public:
  FailingSource(const std::vector<uint8_t>& bytes, int64_t failFrom, bool damaged)
      : file_(testsupport::MovieFileSource(bytes)), failFrom_(failFrom), damaged_(damaged) {}
  int64_t Size() const override { return file_->Size(); }
  int64_t ReadAt(int64_t at, uint8_t* out, int64_t size) override {
    if (at + size > failFrom_) {
      failed_ = true;
      return -1;
    }
    return file_->ReadAt(at, out, size);
  }
  bool Damaged() const override { return damaged_ && failed_; }
  bool CheapJumps() const override { return false; }

 private:
  std::unique_ptr<DxByteSource> file_;
  int64_t failFrom_;
  bool damaged_;
  bool failed_ = false;
};

// A movie whose bytes are found damaged as it plays ends where they are, and tells its owner
// once; a movie whose read fails otherwise ends there too, without a word of damage; one
// damaged in what the load reads is refused as unreadable.
TEST_F(MovieTest, DamageFoundAsAMoviePlaysIsToldOnce) {
  const std::vector<uint8_t> bytes = TenSeconds();
  const int64_t size = static_cast<int64_t>(bytes.size());
  struct Case {
    const char* name;
    int64_t failFrom;
    bool damaged;
    bool loads;
  } cases[] = {
      {"damaged halfway", size / 2, true, true},
      {"a read error halfway", size / 2, false, true},
      {"damaged at its start", 64, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DxMovieRefusal refusal;
    const int movie = DxLoadMovieSource(std::make_unique<FailingSource>(bytes, c.failFrom, c.damaged), kFramePixels, &refusal);
    if (!c.loads) {
      EXPECT_EQ(movie, -1);
      EXPECT_TRUE(refusal.unreadable);
      continue;
    }
    ASSERT_GT(movie, 0);
    DxPlayMovie(movie);
    int64_t at = 0;
    for (int step = 0; step < 300 && DxGetMovieState(movie) == 1; ++step) {
      AdvanceClock(40);
      at = DxGetMovieTime(movie);
    }
    EXPECT_EQ(DxGetMovieState(movie), 0) << "it ends where its bytes fail";
    EXPECT_LT(at, 8000);
    EXPECT_EQ(DxGetMovieFrameCount(movie), (at + 20) / 40) << "its length is where it ended";
    EXPECT_EQ(DxTakeMovieDamage(movie), c.damaged);
    EXPECT_FALSE(DxTakeMovieDamage(movie)) << "told once";
    // Set back to its start, it plays and ends again: no second word.
    DxSeekMovie(movie, 0);
    DxPlayMovie(movie);
    AdvanceClock(9000);
    EXPECT_EQ(DxGetMovieState(movie), 0);
    EXPECT_FALSE(DxTakeMovieDamage(movie));
    DxCloseHandle(movie);
  }
  EXPECT_FALSE(DxTakeMovieDamage(-1));
}

// Bytes that are no movie, or none, are refused as unreadable (what the report of a damaged
// file says), not for their frames; a movie that loads is not.
TEST_F(MovieTest, NoMovieInTheBytesIsRefusedAsUnreadable) {
  std::vector<uint8_t> noise(64 << 10);
  uint32_t seed = 5;
  for (uint8_t& b : noise) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  std::vector<uint8_t> cut = RedThenBlue(false);
  cut.resize(40);
  for (const std::vector<uint8_t>& bytes : {noise, std::vector<uint8_t>{}, cut}) {
    SCOPED_TRACE(bytes.size());
    DxMovieRefusal refusal;
    EXPECT_EQ(LoadBytes(bytes, kFramePixels, &refusal), -1);
    EXPECT_TRUE(refusal.unreadable);
    EXPECT_EQ(refusal.frames.width, 0);
  }
  DxMovieRefusal refusal;
  const int movie = LoadBytes(RedThenBlue(false), kFramePixels, &refusal);
  EXPECT_GT(movie, 0);
  EXPECT_FALSE(refusal.unreadable);
  DxCloseHandle(movie);
}

}  // namespace
