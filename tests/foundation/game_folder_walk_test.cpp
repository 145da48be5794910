// The walk from the game folder: a link anywhere on a name's way stops every operation
// before anything outside is read, written or made; names are still found without regard
// to case; the game's own data files are refused as destinations.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "foundation/game_folder_walk.h"
#include "foundation/read_limits.h"
#include "foundation_fixture.h"

namespace {

namespace fs = std::filesystem;

// Builds two links inside the game folder from the base fixture, one to a folder and one to a
// file, that both point to a sibling folder outside it. This gives each test a way out to attempt
// and an outside tree to check afterwards.
class GameFolderWalkTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    // The outside folder sits beside the game folder's root rather than in it, so TearDown removes
    // it on its own before the base fixture cleans up.
    outside_ = root_ + "-outside";
    fs::create_directories(outside_);
    std::ofstream(outside_ + "/secret.txt") << "secret";
    // A linked folder and a linked file inside the game folder, both pointing out of it.
    fs::create_directory_symlink(outside_, Path("linkdir"));
    fs::create_symlink(outside_ + "/secret.txt", Path("linkfile.txt"));
    // A real nested file whose folder names mix case, for the case-insensitive lookups.
    WriteFile("Sub/Inner/a.txt", "inside");
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during teardown.
    fs::remove_all(outside_, ec);
    GameFolderTest::TearDown();
  }
  // Every name under the outside folder with its bytes.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(outside_)) {
      std::ifstream in(e.path(), std::ios::binary);
      // Folders are recorded as "<dir>" so that a folder made outside changes the snapshot just as
      // a written file does.
      all[e.path().string()] = e.is_directory() ? "<dir>" : std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }
  std::string outside_;
};

TEST_F(GameFolderWalkTest, ALinkOnTheWayStopsEveryOperation) {
  std::vector<uint8_t> bytes;
  std::vector<std::string> names;
  std::string onDisk;
  struct Case {
    const char* what;
    std::function<WalkOutcome()> run;
  };
  // The upper-case, backslash variant checks that a link is still caught after names are matched
  // without regard to case and separators. The two write modes cover both an existing folder and
  // folder making.
  const Case cases[] = {
      {"read through a folder", [&] { return ReadGameFolderFile("linkdir/secret.txt", 100, bytes); }},
      {"read through a folder, other case", [&] { return ReadGameFolderFile("LINKDIR\\secret.txt", 100, bytes); }},
      {"read a linked file", [&] { return ReadGameFolderFile("linkfile.txt", 100, bytes); }},
      {"write through a folder", [&] { return WriteGameFolderFile("linkdir/new.txt", "x", FolderMaking::kExisting); }},
      {"write making folders", [&] { return WriteGameFolderFile("linkdir/a/b.txt", "x", FolderMaking::kMakeMissing); }},
      {"write over a linked file", [&] { return WriteGameFolderFile("linkfile.txt", "x", FolderMaking::kExisting); }},
      {"make a folder", [&] { return MakeGameFolderEntry("linkdir/made"); }},
      {"make folders", [&] { return MakeGameFolders("linkdir/a/b"); }},
      {"list", [&] { return ListGameFolderEntries("linkdir", names); }},
      {"find", [&] { return FindGameFolderEntry("linkdir/secret.txt", onDisk); }},
  };
  // One snapshot taken before all cases lets a single comparison after the loop show that none of
  // the ten wrote or made anything outside.
  const auto before = Outside();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(), WalkOutcome::kLink);
  }
  EXPECT_EQ(Outside(), before);
  // The out-parameters are shared by every case, so staying empty shows no case read, listed or
  // resolved anything through a link.
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(onDisk.empty());
  // Writing over linkfile.txt must not replace the link with a regular file.
  EXPECT_TRUE(fs::is_symlink(Path("linkfile.txt")));
}

TEST_F(GameFolderWalkTest, NamesAreFoundWithoutRegardToCase) {
  std::vector<uint8_t> bytes;
  // Mixed separators and cases resolve to Sub/Inner/a.txt.
  ASSERT_EQ(ReadGameFolderFile("sub\\INNER/A.TXT", 100, bytes), WalkOutcome::kDone);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inside");
  // A write lands in the folder that is there, replacing the file of the other case.
  ASSERT_EQ(WriteGameFolderFile("SUB/inner/A.txt", "new", FolderMaking::kMakeMissing), WalkOutcome::kDone);
  EXPECT_EQ(ReadFile("Sub/Inner/a.txt"), "new");
  // No second folder spelled SUB is made beside Sub.
  EXPECT_FALSE(Exists("SUB"));
  // Only the missing folder Made is created, inside the Sub that already exists.
  ASSERT_EQ(WriteGameFolderFile("sub/Made/b.txt", "b", FolderMaking::kMakeMissing), WalkOutcome::kDone);
  EXPECT_EQ(ReadFile("Sub/Made/b.txt"), "b");
  EXPECT_FALSE(Exists("Sub/Made/b.txt.tmp"));
  std::string onDisk;
  ASSERT_EQ(FindGameFolderEntry("SUB/INNER", onDisk), WalkOutcome::kDone);
  // The found entry comes back as a full path in the spelling on disk.
  EXPECT_EQ(onDisk, Path("Sub/Inner"));
  EXPECT_EQ(ReadGameFolderFile("../x", 100, bytes), WalkOutcome::kOutside);
  EXPECT_EQ(ReadGameFolderFile("Sub/none.txt", 100, bytes), WalkOutcome::kMissing);
  EXPECT_EQ(ReadGameFolderFile("Sub", 100, bytes), WalkOutcome::kNotRegular);
}

// The table shows what counts as game data: anything under Data/BasicData, the listed map and
// project names, and .fenx files matched without regard to case. Other .dat, .txt and Save names
// are not protected.
TEST_F(GameFolderWalkTest, GameDataIsNoDestination) {
  const std::pair<const char*, bool> cases[] = {
      {"Data/BasicData/CommonEvent.dat", true},
      {"data\\basicdata\\Game.dat", true},
      {"Data/BasicData/notes.txt", true},
      {"Data/MyBasicData/x.project", true},
      {"Data/MapData/Map000.mps", true},
      {"Data.fenx", true},
      {"Data/Picture.FENX", true},
      {"Data/Other/X.dat", false},
      {"Save/BasicData.txt", false},
      {"Data/MapData/notes.txt", false},
  };
  for (const auto& [name, refused] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(IsGameDataFile(name), refused);
  }
  // The file exists before the write, and the refusal with kProtected leaves its contents intact.
  WriteFile("Data/BasicData/CommonEvent.dat", "events");
  EXPECT_EQ(WriteGameFolderFile("Data/BasicData/CommonEvent.dat", "x", FolderMaking::kExisting),
            WalkOutcome::kProtected);
  EXPECT_EQ(ReadFile("Data/BasicData/CommonEvent.dat"), "events");
}

}  // namespace
