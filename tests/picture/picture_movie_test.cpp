// Movie pictures: loading, looping by name, the start volume, restarts, archives.
#include <fstream>

#include "gamedata/screen_sound.h"
#include "picture/picture_movie.h"
#include "foundation/archive.h"
#include "movie_writer.h"
#include "foundation/format_text.h"
#include "support/hostile_media.h"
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

TEST_F(PictureMovieTest, MovieInAnArchivePlays) {
  WriteMovie("Data/Movie/packed_loop.mpg");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadRegularFile(GameFolder + "Data/Movie/packed_loop.mpg", 64 << 20, bytes));
  std::filesystem::remove_all(GameFolder + "Data/Movie");
  const std::vector<uint8_t> archive = BuildArchive({{"Movie/packed_loop.mpg", bytes}}, {});
  std::ofstream(GameFolder + "Data.fenx", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  ClearArchiveCache();
  ClearFolderListingCache();
  SetArchiveLookup(&ReadArchivedFileResult);
  Game_Picture& p = Show(1, "Movie/packed_loop.mpg", ShowArgs(1, 1));
  EXPECT_FALSE(p.erased);
  EXPECT_EQ(p.isMovie, 1);
  EXPECT_EQ(p.movieLoop, 1);
  AdvanceClock(200);
  EXPECT_EQ(DxGetMovieTime(p.imageHandle), 200);
  SetArchiveLookup(nullptr);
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

}  // namespace
