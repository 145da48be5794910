// Every command that reads or writes a game-relative name, against a folder and a file
// inside the game folder that link out of it: nothing outside is read, written or made,
// and each is refused with the outside-the-folder report. Every write command refuses the
// game's own data as its destination.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/string_helpers.h"
#include "gamedata/data_file.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_size.h"
#include "gamedata/xy_array.h"
#include "interpreter/command_families.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "script_fixture.h"
#include "support/headless_kit.h"

namespace fs = std::filesystem;

namespace {

// The variable the string commands store into; each case first sets it to "untouched", and
// ExpectSecretUnread reads its text afterwards.
constexpr int32_t kTarget = 3000001;
// The database type used by the CSV import and export commands; SetUp makes kItems + 1 types so
// this one exists, with one field and one data entry.
constexpr int32_t kItems = 3;
// The XY array number used by the XY file commands and by the PNG code; ExpectSecretUnread checks
// its first cell.
constexpr int32_t kXy = 3;
// Contents of the file outside the game folder: a header line and one row whose 7777 is the marker
// every check searches for.
constexpr const char* kSecret = "h\r\n7777,\r\n";
// ReportedOutside matches this as a substring, so further text in a report, such as the refused
// name, does not affect the match.
constexpr const char* kOutsideReport = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

// Builds a command from integer arguments and one string operand; every helper below goes through
// it.
EventCommand Cmd(IntList args, std::string name) {
  EventCommand c;
  c.args = std::move(args);
  c.strings = {std::move(name)};
  return c;
}
// String command on kTarget; op selects the operation, which the case labels give as 0x500 text
// read, 0x600 text write, 0xE00 Base64 read and 0x700 folder listing.
EventCommand StringOp(int32_t op, const std::string& name) { return Cmd({122, kTarget, op, 0, 0}, name); }
EventCommand DatabaseCsv(int direction, const std::string& name) {
  // The direction, which the cases use as 0 for import and 1 for export, goes into bits 12 and up
  // of the fifth argument, so 1 becomes 0x1000.
  return Cmd({251, kItems, 0, 0, direction << 12, 1}, name);
}
// The mode is shifted the same way as the database direction, so export (1) is passed as 0x1000.
EventCommand XyFile(int mode, const std::string& name) { return Cmd({256, kXy, 0, 0, mode << 12, 1}, name); }
// Extended command 10001 with a sub-command and one operand; the cases use 16 to make a folder, 17
// for a screen image and 18 for a copy written as source>>destination.
EventCommand Extended(int32_t sub, const std::string& operand) { return Cmd({10001, sub}, operand); }
// The hidden code writing a PNG of one pixel from XY array kXy; the name is relative to the
// data folder, "../" to the game folder.
EventCommand PngFromXy(const std::string& name) {
  // With kXy = 3 the operand becomes "<<SAVE_PNG_FROM_XY/R=3/XSIZE=1/YSIZE=1>>" followed by the
  // name, passed as string operation 0x40200.
  return StringOp(0x40200, "<<SAVE_PNG_FROM_XY/R=" + std::to_string(kXy) + "/XSIZE=1/YSIZE=1>>" + name);
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every name under a folder with its bytes, links shown as links and never followed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> all;
  // recursive_directory_iterator does not follow directory links by default, so linkdir shows up
  // as a single entry and nothing behind it is visited.
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    // is_symlink looks at the entry itself, so linkfile.csv is recorded as a link; is_directory
    // and ReadAll would otherwise follow it to the outside file.
    if (e.is_symlink()) all[name] = "<link>";
    else all[name] = e.is_directory() ? "<dir>" : ReadAll(e.path());
  }
  // Two snapshots compare equal only when every name, kind and byte content matches.
  return all;
}

class LinkedFolderCommandsTest : public ScriptTest {
 protected:
  // The headless kit starts once for the whole suite at 64 by 48, the same screen size that SetUp
  // sets before each test.
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 48); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterStringCommands();
    RegisterDatabaseCommands();
    RegisterXyArrayCommands();
    RegisterExtendedCommands();
    // SystemLanguage is a global, so its value is kept here and TearDown restores it.
    savedLanguage_ = SystemLanguage;
    SystemLanguage = 0;
    GameDataVersion = 360;
    DataTextIsUtf8 = 1;
    ScreenWidth = 64;
    ScreenHeight = 48;
    // Fills the screen with one colour, so the screen image command has a drawn frame to save.
    DxSetRenderTarget(0);
    DxDrawRect(0, 0, 64, 48, 0xFF102040u, 1);
    // Setting the count to 0 first drops any types left by an earlier test; type kItems then gets
    // one field and one data entry, so an import has a cell to write.
    VariableDatabase.SetTypeCount(0);
    VariableDatabase.SetTypeCount(kItems + 1);
    VariableDatabase.AppendFields(kItems, {1}, 1, IntList{0});
    VariableDatabase.SetDataCount(kItems, 1);
    // A scratch folder that lies apart from the game folder; linkdir and linkfile.csv inside the
    // game folder point at it and at its secret.csv.
    outside_ = testsupport::MakeScratchFolder("linked-outside");
    std::ofstream(outside_ / "secret.csv", std::ios::binary) << kSecret;
    game_ = fs::path(GameFolder);
    fs::create_directory_symlink(outside_, game_ / "linkdir");
    fs::create_symlink(outside_ / "secret.csv", game_ / "linkfile.csv");
    // The game data file with the known bytes "events" is the destination that the second test's
    // write commands must leave unchanged.
    fs::create_directories(game_ / "Data/BasicData");
    std::ofstream(game_ / "Data/BasicData/CommonEvent.dat", std::ios::binary) << "events";
    // inside.csv holds 5 where the secret holds 7777; it serves as the copy source and as the
    // import that succeeds at the end of the first test.
    std::ofstream(game_ / "inside.csv", std::ios::binary) << "h\r\n5,\r\n";
  }
  void TearDown() override {
    SystemLanguage = savedLanguage_;
    ScriptTest::TearDown();
    testsupport::RemoveScratchFolder(outside_);
  }
  void RunOne(const EventCommand& c) {
    std::vector<EventCommand> list = {c};
    // An end-of-list command after the single command makes the run stop there.
    list.emplace_back().args = {kEndOfListCode};
    RunGeneral(list);
  }
  // The outside report among the reports since the log was last cleared.
  bool ReportedOutside() {
    for (const std::string& r : Reports())
      if (r.find(kOutsideReport) != std::string::npos) return true;
    return false;
  }
  // Nothing of the outside file reached the game: no variable, database entry, XY cell or
  // game file holds it.
  void ExpectSecretUnread() {
    // Because each case starts this variable at "untouched", these checks fail only if the command
    // put outside bytes into it.
    const std::string text = Text(kTarget);
    EXPECT_EQ(text.find("7777"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    // A Base64 read would store the encoded secret, which does not contain 7777, so the encoding
    // is compared whole.
    EXPECT_NE(text, Base64Encode(kSecret, static_cast<int>(std::string(kSecret).size())));
    EXPECT_NE(VariableDatabase.ReadInt(kItems, 0, 0), 7777);
    // Before any import the XY array may be missing or empty, so its first cell is checked only
    // when it exists.
    if (const XYArray* a = FindXYArrayByNumber(kXy); a && !a->empty() && !a->front().empty()) {
      EXPECT_NE(a->front().front(), 7777);
    }
    // Every regular file in the game folder must lack the marker, which catches a copy or export
    // that brought the secret inside.
    for (const auto& [name, bytes] : Snapshot(game_)) EXPECT_EQ(bytes.find("7777"), std::string::npos) << name;
  }

  fs::path outside_;
  fs::path game_;
  int savedLanguage_ = 0;
};

TEST_F(LinkedFolderCommandsTest, NoCommandReachesThroughALink) {
  struct Case {
    const char* what;
    EventCommand command;
  };
  // Each name reaches outside through either linkdir or linkfile.csv, and copies test the link
  // both as source and as destination; PngFromXy names start with "../" because they are relative
  // to the data folder.
  const Case cases[] = {
      {"text read, linked folder", StringOp(0x500, "linkdir/secret.csv")},
      {"text read, linked file", StringOp(0x500, "linkfile.csv")},
      {"Base64 read, linked folder", StringOp(0xE00, "linkdir\\secret.csv")},
      {"Base64 read, linked file", StringOp(0xE00, "linkfile.csv")},
      {"folder listing", StringOp(0x700, "linkdir")},
      {"text write, linked folder", StringOp(0x600, "linkdir/new.txt")},
      {"text write, new folder in a linked one", StringOp(0x600, "linkdir/made/new.txt")},
      {"text write, linked file", StringOp(0x600, "linkfile.csv")},
      {"database import, linked folder", DatabaseCsv(0, "linkdir/secret.csv")},
      {"database import, linked file", DatabaseCsv(0, "linkfile.csv")},
      {"database export, linked folder", DatabaseCsv(1, "linkdir/made/out.csv")},
      {"database export, linked file", DatabaseCsv(1, "linkfile.csv")},
      {"XY import, linked folder", XyFile(0, "linkdir/secret.csv")},
      {"XY import, linked file", XyFile(0, "linkfile.csv")},
      {"XY export, linked folder", XyFile(1, "linkdir/made/out.csv")},
      {"XY export, linked file", XyFile(1, "linkfile.csv")},
      {"make a folder", Extended(16, "linkdir/made")},
      {"screen image, linked folder", Extended(17, "linkdir/shot.png")},
      {"screen image, linked file", Extended(17, "linkfile.csv")},
      {"copy from a linked folder", Extended(18, "linkdir/secret.csv>>copy.csv")},
      {"copy from a linked file", Extended(18, "linkfile.csv>>copy.csv")},
      {"copy into a linked folder", Extended(18, "inside.csv>>linkdir/copy.csv")},
      {"copy onto a linked file", Extended(18, "inside.csv>>linkfile.csv")},
      {"PNG from XY arrays, linked folder", PngFromXy("../linkdir/made/out.png")},
      {"PNG from XY arrays, linked file", PngFromXy("../linkfile.csv")},
  };
  // Taken once: after every case the outside folder must still equal this, so nothing was written,
  // made or removed there.
  const auto outsideBefore = Snapshot(outside_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the error log clears earlier reports, so ReportedOutside sees only this case's
    // reports.
    fs::remove(ErrorLogPath());
    PutText(kTarget, "untouched");
    RunOne(c.command);
    EXPECT_TRUE(ReportedOutside());
    EXPECT_EQ(Snapshot(outside_), outsideBefore);
    // A write onto linkfile.csv must not replace the link with a plain file.
    EXPECT_TRUE(fs::is_symlink(game_ / "linkfile.csv"));
    ExpectSecretUnread();
  }
  // The same commands still work inside the game folder.
  RunOne(Extended(17, "shot.png"));
  EXPECT_TRUE(fs::exists(game_ / "shot.png"));
  // "../made/xy.png" resolves from the data folder to made/xy.png in the game folder; made does
  // not exist beforehand, so the command must create it.
  RunOne(PngFromXy("../made/xy.png"));
  EXPECT_TRUE(fs::exists(game_ / "made" / "xy.png"));
  // inside.csv holds "h\r\n5,\r\n", so a correct import puts 5 into the first cell.
  RunOne(XyFile(0, "inside.csv"));
  ASSERT_NE(FindXYArrayByNumber(kXy), nullptr);
  EXPECT_EQ(FindXYArrayByNumber(kXy)->front().front(), 5);
}

TEST_F(LinkedFolderCommandsTest, NoWriteCommandOverwritesGameData) {
  const std::string target = "Data/BasicData/CommonEvent.dat";
  // The second entry names the same file with backslashes and different letter case, so the
  // protection of the game data must not depend on how the name is spelled.
  const EventCommand cases[] = {
      StringOp(0x600, target),
      StringOp(0x600, "data\\basicdata\\CommonEvent.dat"),
      DatabaseCsv(1, target),
      XyFile(1, target),
      Extended(17, target),
      Extended(18, "inside.csv>>" + target),
      PngFromXy("../" + target),
  };
  for (const EventCommand& c : cases) {
    // Each case is traced by its command code, the first argument.
    SCOPED_TRACE(c.args[0]);
    fs::remove(ErrorLogPath());
    RunOne(c);
    // Each refusal must leave at least one report, and the data file's bytes must still be
    // "events".
    EXPECT_FALSE(Reports().empty());
    EXPECT_EQ(ReadAll(game_ / target), "events");
  }
}

// A refused name is reported as written, backslashes and all.
TEST_F(LinkedFolderCommandsTest, ARefusedNameKeepsItsBackslashesInTheReport) {
  fs::remove(ErrorLogPath());
  RunOne(StringOp(0x600, "..\\x.txt"));
  const std::vector<std::string> reports = Reports();
  // Exactly one report is expected, and it must contain the name with its backslashes unchanged.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("..\\x.txt"), std::string::npos) << reports[0];
}

}  // namespace
