/*
 * These tests cover the path rules and helpers. A table runs two acceptance predicates side by
 * side over the same names, and normalisation folds separators and dot steps. Tests on a game
 * folder then check three behaviours. The length check reports once, folder making refuses names
 * that lead out, and folder-tree moves are refused into themselves and keep links as links. Last
 * come a few small helpers and a fake clipboard round trip.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/paths.h"
#include "foundation_fixture.h"

namespace fs = std::filesystem;

// One name with the answer expected from each predicate.
struct PathCase {
  const char* path;
  bool insideGameFolder;  // relative to the data folder
  bool safeRelative;      // relative to the game folder
};

TEST(PathRules, Table) {
  // The predicates differ on these names. IsPathInsideGameFolder allows one leading ".." and a
  // ".." that stays inside. IsSafeRelativePath refuses every "..", every "." step and "%". A colon
  // anywhere, a leading separator and a network prefix fail both. "..x" is an ordinary name, and
  // the empty name passes both.
  const PathCase cases[] = {
      {"Picture/a.png", true, true},
      {"Save/a.sav", true, true},
      {"a.b/c.txt", true, true},
      {"..x", true, true},
      {"", true, true},
      {"../x.png", true, false},       // one leading step: a file of the game folder
      {"..\\x.png", true, false},
      {"../../x.png", false, false},
      {"..\\..\\x.png", false, false},
      {"../..\\x", false, false},
      {"a/../../x", false, false},     // climbs past the start after a step down
      {"./../../x", false, false},
      {"./../x", false, false},        // the allowed step must lead the name
      {"a/../b", true, false},         // stays inside; the game-folder rule refuses every ".."
      {"../a/../../x", false, false},
      {"..", false, false},            // a final ".." names a folder above
      {"a/..", false, false},
      {"a/b/..", false, false},
      {"//x", false, false},           // network and absolute names
      {"//srv/x", false, false},
      {"\\\\srv\\x", false, false},
      {"/etc/passwd", false, false},
      {"\\x", false, false},
      {"C:/x.png", false, false},
      {"C:x", false, false},
      {"a:", false, false},
      {"ab:c", false, false},
      {"a%b", true, false},
      {"./a", true, false},
      {".\\a", true, false},
      {"a/./b", true, false},
  };
  // The failure message says which predicate disagreed.
  for (const PathCase& c : cases) {
    EXPECT_EQ(IsPathInsideGameFolder(c.path), c.insideGameFolder) << "inside: '" << c.path << "'";
    EXPECT_EQ(IsSafeRelativePath(c.path), c.safeRelative) << "safe: '" << c.path << "'";
  }
}

// Backslashes become slashes, "." and doubled separators drop, and "x/.." cancels, while case is
// kept. The second argument allows leading ".." steps: with 1, "../Save" is kept, and with 0 it is
// refused.
TEST(PathRules, NormalForm) {
  std::string out;
  ASSERT_TRUE(NormalizeRelativePath("Data\\Picture\\.\\x/../A.PNG", 0, out));
  EXPECT_EQ(out, "Data/Picture/A.PNG");
  ASSERT_TRUE(NormalizeRelativePath("../Save//a.sav", 1, out));
  EXPECT_EQ(out, "../Save/a.sav");
  EXPECT_FALSE(NormalizeRelativePath("../Save/a.sav", 0, out));
}

class PathsTest : public WindowGameFolderTest {};

// 254 bytes passes. 200 copies of a three-byte character make 600 bytes but only 200 characters,
// so that passes too. At 255 a report is made, and the scripted tap ends its key wait. Equal first
// and last separator positions show the log holds a single entry.
TEST_F(PathsTest, CheckPathLengthCountsCharactersAndReportsOnce) {
  EXPECT_FALSE(CheckPathLength(std::string(254, 'a').c_str()));
  EXPECT_TRUE(LastErrorText.empty());
  std::string japanese;
  for (int i = 0; i < 200; ++i) japanese += "日";
  EXPECT_FALSE(CheckPathLength(japanese.c_str()));
  ScriptDecideTap();
  EXPECT_TRUE(CheckPathLength(std::string(255, 'a').c_str()));
  EXPECT_NE(LastErrorText.find(std::string(255, 'a')), std::string::npos);
  EXPECT_EQ(ReadFile("Game_ErrorLog.txt").find("--------------------"),
            ReadFile("Game_ErrorLog.txt").rfind("--------------------"));
}

TEST_F(PathsTest, MakeFoldersForPathCreatesOnlyAcceptedNames) {
  // The folders up to the last separator are made, but not the file, and the bare file name is
  // returned.
  EXPECT_EQ(MakeFoldersForPath("Save\\sub\\file.sav", GameFolder), "file.sav");
  EXPECT_TRUE(fs::is_directory(Path("Save/sub")));
  EXPECT_FALSE(Exists("Save/sub/file.sav"));
  EXPECT_EQ(MakeFoldersForPath("plain.txt", ""), "plain.txt");

  const std::string before = fs::current_path().string();
  // Each refused name returns empty and makes nothing, neither outside nor a folder named x.
  EXPECT_EQ(MakeFoldersForPath("C:\\x\\y.txt", GameFolder), "");
  EXPECT_EQ(MakeFoldersForPath("../outside/y.txt", GameFolder), "");
  EXPECT_EQ(MakeFoldersForPath("a/../../outside/y.txt", GameFolder), "");
  EXPECT_EQ(MakeFoldersForPath("/tmp/abs/y.txt", GameFolder), "");
  EXPECT_FALSE(fs::exists(fs::path(root_).parent_path() / "outside"));
  EXPECT_FALSE(Exists("x"));
  EXPECT_EQ(fs::current_path().string(), before);  // the current folder never changes
}

// The move returns 1. It replaces an existing destination file and removes moved subfolders. A dot
// file stays in the source and is not copied.
TEST_F(PathsTest, MoveFolderTreeMovesFilesAndKeepsDotFiles) {
  WriteFile("src/a.txt", "A");
  WriteFile("src/sub/b.txt", "B");
  WriteFile("src/.hidden", "H");
  WriteFile("dst/a.txt", "old");
  EXPECT_EQ(MoveFolderTree("src", "dst"), 1);
  EXPECT_EQ(ReadFile("dst/a.txt"), "A");
  EXPECT_EQ(ReadFile("dst/sub/b.txt"), "B");
  EXPECT_FALSE(Exists("src/a.txt"));
  EXPECT_FALSE(Exists("src/sub"));
  EXPECT_TRUE(Exists("src/.hidden"));
  EXPECT_FALSE(Exists("dst/.hidden"));
}

TEST_F(PathsTest, MoveFolderTreeRefusals) {
  WriteFile("src/a.txt", "A");
  EXPECT_EQ(MoveFolderTree(nullptr, "dst"), 0);
  EXPECT_EQ(MoveFolderTree("missing", "dst"), 0);
  EXPECT_EQ(MoveFolderTree("src", "SRC"), 0);          // the same folder without regard to case
  EXPECT_EQ(MoveFolderTree("src", "src/inner"), 0);    // inside its own source
  // This name resolves back to src itself.
  EXPECT_EQ(MoveFolderTree("src", "src/./inner/.."), 0);
  EXPECT_TRUE(Exists("src/a.txt"));
  // No refused call left a folder behind.
  EXPECT_FALSE(Exists("src/inner"));
  // A link to the source is not a way in either.
  fs::create_directory_symlink(Path("src"), Path("link"));
  // Through the link, the destination lies inside the source.
  EXPECT_EQ(MoveFolderTree("src", "link/inner"), 0);
  EXPECT_EQ(MoveFolderTree("link", "dst"), 0);  // a link as source is not followed
  EXPECT_TRUE(Exists("src/a.txt"));
}

TEST_F(PathsTest, MoveFolderTreeMovesLinksAsLinks) {
  WriteFile("outside/secret.txt", "S");
  WriteFile("src/a.txt", "A");
  fs::create_directory_symlink(Path("outside"), Path("src/ln"));
  EXPECT_EQ(MoveFolderTree("src", "dst"), 1);
  EXPECT_TRUE(fs::is_symlink(Path("dst/ln")));
  // The link is moved without its target's contents being copied or moved.
  EXPECT_EQ(ReadFile("outside/secret.txt"), "S");  // what the link points to stays put
  EXPECT_FALSE(Exists("dst/secret.txt"));
}

TEST_F(PathsTest, SmallHelpers) {
  // Kinds 0 and 2 return the folder given, 1 returns the game folder and 3 returns empty.
  EXPECT_EQ(GetBaseFolder("x/", 0), "x/");
  EXPECT_EQ(GetBaseFolder("x/", 2), "x/");
  EXPECT_EQ(GetBaseFolder("x/", 1), GameFolder);
  EXPECT_EQ(GetBaseFolder("x/", 3), "");
  EXPECT_EQ(GetExeFolderU8().back(), '/');
  WriteFile("t.txt", "x");
  // The write time is in 100-nanosecond units counted from 1601, and a missing file gives 0.
  EXPECT_GT(GetFileWriteTime(L"t.txt"), 116444736000000000ULL);  // after 1970
  EXPECT_EQ(GetFileWriteTime(L"missing.txt"), 0u);
  // Only that the answer is stable across calls is checked.
  EXPECT_EQ(CpuHasAvx(), CpuHasAvx());
}

TEST_F(PathsTest, ClipboardHoldsUnicodeText) {
  dxtest::UseFakeClipboard(true);
  // Empty text is refused and leaves the clipboard empty. Text round-trips as a wide string.
  EXPECT_FALSE(SetClipboardText(""));
  EXPECT_TRUE(GetClipboardText().empty());
  EXPECT_TRUE(SetClipboardText("日本語 text"));
  EXPECT_EQ(GetClipboardText(), L"日本語 text");
  dxtest::UseFakeClipboard(false);
}
