// Movie pictures: loading, looping by name, the start volume, restarts, archives.
#include <fstream>

#include "gamedata/screen_sound.h"
#include "picture/picture_movie.h"
#include "foundation/archive.h"
#include "movie_writer.h"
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

}  // namespace
