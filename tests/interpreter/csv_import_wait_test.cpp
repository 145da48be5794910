// CSV reads of large files (the database CSV command 251, the XY-array file command 256):
// parsed on a worker while the command waits over frames, they leave the same cells, names,
// counts and reports as the read done whole at once; a reset, a load or the interpreter's
// end while a parse is under way drops it safely.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/archive.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/database.h"
#include "gamedata/xy_array.h"
#include "gamedata/xy_files.h"
#include "interpreter/command_families.h"
#include "interpreter/csv_import_wait.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "script_fixture.h"

namespace {

constexpr int kType = 0;
constexpr int kArray = 5;

EventCommand Cmd(IntList args, StringList strings = {}) {
  EventCommand c;
  c.args = std::move(args);
  c.strings = std::move(strings);
  return c;
}
// The database CSV command reading n entries of variable-database type kType from entry d.
EventCommand DatabaseRead(const std::string& file, int d, int n) { return Cmd({251, kType, d, 0, 0, n}, {file}); }
// The XY-array file command reading n rows into array kArray from row r.
EventCommand XYRead(const std::string& file, int r, int n) { return Cmd({256, kArray, r, 0, 0, n}, {file}); }

// The rows of a database CSV of 4 fields (number, text, number, text) and a data name, with
// each text cell padded to `pad` bytes of `padding`.
std::string DatabaseCsv(int rows, size_t pad, const std::string& padding, bool mark) {
  std::string text = mark ? "\xEF\xBB\xBF" : "";
  text += "\"a\",\"b\",\"c\",\"d\",\r\n";
  std::string fill;
  while (fill.size() < pad) fill += padding;
  for (int r = 0; r < rows; ++r) {
    text += std::to_string(r * 3) + ",\"" + fill + "\"\"," + std::to_string(r) + "\"," + std::to_string(-r) +
            ",\"名前" + std::to_string(r) + "\n次\",<<!--DATANAME--!>>項目" + std::to_string(r) + ",\r\n";
  }
  return text;
}

// Rows of `cells` numbers each.
std::string XYCsv(int rows, int cells) {
  std::string text = "\xEF\xBB\xBF" "Array Data,\r\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cells; ++c) text += std::to_string(r * 1000 + c) + ",";
    text += "\r\n";
  }
  return text;
}

// An unclosed quote from the second line to the end of `bytes`.
std::string UnclosedQuote(size_t bytes) {
  std::string text = "\"a\",\"b\",\r\n7,\"";
  text.resize(bytes, 'x');
  return text;
}

// What a read leaves that the game can see.
struct Outcome {
  int count = 0;
  std::vector<DatabaseRow> rows;
  StringList dataNames;
  XYArray array;
  bool arrayExists = false;
  int utf8 = -1;
  std::vector<std::string> reports;  // without their processing location
  std::vector<std::string> boxes;

  bool operator==(const Outcome& o) const {
    auto sameRows = [&] {
      if (rows.size() != o.rows.size()) return false;
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].ints != o.rows[i].ints || rows[i].strings != o.rows[i].strings) return false;
      return true;
    };
    return count == o.count && sameRows() && dataNames == o.dataNames && array == o.array &&
           arrayExists == o.arrayExists && utf8 == o.utf8 && reports == o.reports && boxes == o.boxes;
  }
};

class CsvImportWaitTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    savedLanguage_ = SystemLanguage;
    SystemLanguage = 0;
    RegisterDatabaseCommands();
    RegisterXyArrayCommands();
    ClearArchiveCache();
    SetArchiveLookup(&ReadArchivedFileResult);
  }
  void TearDown() override {
    SetArchiveLookup(nullptr);
    ClearArchiveCache();
    SystemLanguage = savedLanguage_;
    ScriptTest::TearDown();
  }

  // The state every read starts from: a type of one entry, an array whose row 2 is longer
  // than the file's rows, no reports.
  void Prepare() {
    VariableDatabase.SetTypeCount(0);
    VariableDatabase.SetTypeCount(1);
    VariableDatabase.AppendFields(kType, ByteList{1, 2, 1, 2}, 4, IntList(4, 0));
    VariableDatabase.typeInfos[kType].dataNames = {"最初"};
    VariableDatabase.SetDataCount(kType, 1);
    VariableDatabase.WriteString(kType, 0, 1, "old");
    LiveXYArrays.byNumber.clear();
    LiveXYArrays.byNumber[kArray] = XYArray(3, std::vector<int32_t>(300, 9));
    DataTextIsUtf8 = -1;
    std::filesystem::remove(ErrorLogPath());
    testsupport::RecordedReports().clear();
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(GameFolder + name, std::ios::binary) << bytes;
  }

  Outcome Observe() {
    Outcome o;
    o.count = VariableDatabase.DataCount(kType);
    o.rows = VariableDatabase.types[kType].rows;
    o.dataNames = VariableDatabase.typeInfos[kType].dataNames;
    if (const XYArray* a = FindXYArrayByNumber(kArray)) {
      o.array = *a;
      o.arrayExists = true;
    }
    o.utf8 = DataTextIsUtf8;
    for (std::string report : Reports()) {
      const size_t at = report.find(GetMessageText(L"処理地点:【"));
      if (at != std::string::npos) report.erase(at, report.find("】", at) - at);
      o.reports.push_back(report);
    }
    o.boxes = testsupport::RecordedReports();
    return o;
  }

  int savedLanguage_ = 0;
};

// Each read through the command (a large file, of the folder or of an archive, waits over
// frames while its rows are parsed on a worker) against the same read done whole at once.
TEST_F(CsvImportWaitTest, ReadsOverFramesMatchTheReadsDoneAtOnce) {
  std::filesystem::create_directory(GameFolder + "folder.csv");
  // A folder linked from inside the game folder to one outside it, holding a large file.
  const std::filesystem::path outside = std::filesystem::path(GameFolder).parent_path().string() + "-outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "big.csv", std::ios::binary) << DatabaseCsv(3000, 600, "x", true);
  std::filesystem::create_directory_symlink(outside, GameFolder + "linked");
  const std::string shiftJis = Utf8ToCodePage(DatabaseCsv(3000, 600, "かな", false).c_str(), DataLocaleName());
  const auto bytesOf = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  // Large and small files in "packed.fenx", standing for the folder "packed/" (stored as they
  // are, so that one flipped byte damages "damaged.csv").
  const std::vector<ArchiveInput> packed = {
      {"db.csv", bytesOf(DatabaseCsv(3000, 600, "x,\"\"y", true))},
      {"small.csv", bytesOf(DatabaseCsv(20, 10, "x", true))},
      {"Sub/Case.csv", bytesOf(XYCsv(2000, 120))},
      {"damaged.csv", bytesOf(XYCsv(2000, 120))},
  };
  {
    ArchiveWriteOptions plain;
    plain.compress = false;
    plain.encipher = false;
    std::vector<uint8_t> bytes = BuildArchive(packed, plain);
    ArchiveIndex index;
    ASSERT_EQ(ParseArchive(bytes, index), ArchiveIndexRead::kRead);
    bytes[index.entries[static_cast<size_t>(index.Find("damaged.csv"))].offset + 100] ^= 1;
    Write("packed.fenx", std::string(bytes.begin(), bytes.end()));
    ClearArchiveCache();
  }
  struct Case {
    const char* name;
    std::string bytes;  // empty: the file is not written
    EventCommand command;
    std::function<void()> atOnce;
    bool waits;
  };
  const Case cases[] = {
      {"database CSV", DatabaseCsv(3000, 600, "x,\"\"y", true), DatabaseRead("db.csv", 0, 5000),
       [] { VariableDatabase.ImportCsvGrowing("db.csv", kType, 0, 5000); }, true},
      {"database CSV, fewer entries than rows", DatabaseCsv(3000, 600, "x", true), DatabaseRead("few.csv", 1, 20),
       [] { VariableDatabase.ImportCsvGrowing("few.csv", kType, 1, 20); }, true},
      {"database CSV in the code page", shiftJis, DatabaseRead("sjis.csv", 0, 5000),
       [] { VariableDatabase.ImportCsvGrowing("sjis.csv", kType, 0, 5000); }, true},
      {"database CSV, unclosed quote", UnclosedQuote(3 << 20), DatabaseRead("open.csv", 0, 10),
       [] { VariableDatabase.ImportCsvGrowing("open.csv", kType, 0, 10); }, true},
      {"database CSV, small file", DatabaseCsv(20, 10, "x", true), DatabaseRead("small.csv", 0, 50),
       [] { VariableDatabase.ImportCsvGrowing("small.csv", kType, 0, 50); }, false},
      {"database CSV, a folder", "", DatabaseRead("folder.csv", 0, 10),
       [] { VariableDatabase.ImportCsvGrowing("folder.csv", kType, 0, 10); }, false},
      {"database CSV, missing file", "", DatabaseRead("none.csv", 0, 10),
       [] { VariableDatabase.ImportCsvGrowing("none.csv", kType, 0, 10); }, false},
      {"database CSV through a linked folder", "", DatabaseRead("linked/big.csv", 0, 10),
       [] { VariableDatabase.ImportCsvGrowing("linked/big.csv", kType, 0, 10); }, false},
      {"XY CSV through a linked folder", "", XYRead("linked/big.csv", 0, 10),
       [] { LoadXYArrayFileByNumber("linked/big.csv", kArray, 0, 10); }, false},
      {"XY CSV", XYCsv(2000, 120), XYRead("xy.csv", 0, 5000),
       [] { LoadXYArrayFileByNumber("xy.csv", kArray, 0, 5000); }, true},
      {"XY CSV past the last row", XYCsv(2000, 120), XYRead("xy.csv", 9000, 5000),
       [] { LoadXYArrayFileByNumber("xy.csv", kArray, 9000, 5000); }, true},
      {"XY CSV, unclosed quote", UnclosedQuote(3 << 20), XYRead("xyopen.csv", 1, 10),
       [] { LoadXYArrayFileByNumber("xyopen.csv", kArray, 1, 10); }, true},
      {"XY CSV, a folder", "", XYRead("folder.csv", 0, 10),
       [] { LoadXYArrayFileByNumber("folder.csv", kArray, 0, 10); }, false},
      {"XY CSV, missing file", "", XYRead("none.csv", 0, 10),
       [] { LoadXYArrayFileByNumber("none.csv", kArray, 0, 10); }, false},
      {"database CSV from an archive", "", DatabaseRead("packed/db.csv", 0, 5000),
       [] { VariableDatabase.ImportCsvGrowing("packed/db.csv", kType, 0, 5000); }, true},
      {"database CSV, small file from an archive", "", DatabaseRead("packed/small.csv", 0, 50),
       [] { VariableDatabase.ImportCsvGrowing("packed/small.csv", kType, 0, 50); }, false},
      {"database CSV, damaged archive entry", "", DatabaseRead("packed/damaged.csv", 0, 10),
       [] { VariableDatabase.ImportCsvGrowing("packed/damaged.csv", kType, 0, 10); }, true},
      {"database CSV, missing from the archive", "", DatabaseRead("packed/none.csv", 0, 10),
       [] { VariableDatabase.ImportCsvGrowing("packed/none.csv", kType, 0, 10); }, false},
      {"XY CSV from an archive, the name in another case", "", XYRead("packed/sub/case.CSV", 0, 5000),
       [] { LoadXYArrayFileByNumber("packed/sub/case.CSV", kArray, 0, 5000); }, true},
      {"XY CSV, damaged archive entry", "", XYRead("packed/damaged.csv", 0, 10),
       [] { LoadXYArrayFileByNumber("packed/damaged.csv", kArray, 0, 10); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) {
      Write(c.command.strings[0], c.bytes);
      EXPECT_EQ(c.bytes.size() >= kCsvWorkerBytes, c.waits);
    }
    Prepare();
    const int frames = RunAcrossFrames(c.command);
    // A waiting read takes the frame it starts in and at least the one it lands in.
    if (c.waits) {
      EXPECT_GE(frames, 2);
    } else {
      EXPECT_EQ(frames, 1);
    }
    const Outcome overFrames = Observe();
    Prepare();
    c.atOnce();
    const Outcome atOnce = Observe();
    EXPECT_TRUE(overFrames == atOnce);
    // A file that is not written (missing, a folder, behind a link) is reported; so is a
    // damaged archive entry, once, as damaged.
    const std::string name = c.name;
    const bool damaged = name.find("damaged") != std::string::npos;
    const bool packedWhole = name.find("from an archive") != std::string::npos;
    if (c.bytes.empty() && !packedWhole) {
      EXPECT_FALSE(overFrames.reports.empty());
    }
    if (damaged) {
      ASSERT_EQ(overFrames.reports.size(), 1u);
      EXPECT_NE(overFrames.reports[0].find(FormatMessageText(
                    GetMessageText(L"■アーカイブの「%s」が破損しているため読み込めません"), "damaged.csv")),
                std::string::npos)
          << overFrames.reports[0];
    } else if (packedWhole) {
      EXPECT_TRUE(overFrames.reports.empty());
    }
    EXPECT_EQ(overFrames.count, atOnce.count);
    EXPECT_EQ(overFrames.dataNames, atOnce.dataNames);
    EXPECT_EQ(overFrames.reports, atOnce.reports);
    EXPECT_EQ(overFrames.array.size(), atOnce.array.size());
  }
  std::filesystem::remove_all(outside);
}

// What the large reads leave, so that the comparison above compares something.
TEST_F(CsvImportWaitTest, LargeReadsLandWhole) {
  Write("db.csv", DatabaseCsv(3000, 600, "x", true));
  Write("xy.csv", XYCsv(2000, 120));
  Prepare();
  RunAcrossFrames(DatabaseRead("db.csv", 0, 5000));
  EXPECT_EQ(VariableDatabase.DataCount(kType), 3000);
  EXPECT_EQ(VariableDatabase.ReadInt(kType, 2999, 0), 2999 * 3);
  EXPECT_EQ(VariableDatabase.ReadInt(kType, 2999, 2), -2999);
  EXPECT_EQ(VariableDatabase.ReadString(kType, 2999, 3), "名前2999\r\n次");
  EXPECT_EQ(VariableDatabase.typeInfos[kType].dataNames[2999], "項目2999");
  EXPECT_EQ(DataTextIsUtf8, 1);
  RunAcrossFrames(XYRead("xy.csv", 0, 5000));
  const XYArray& a = LiveXYArrays.byNumber[kArray];
  ASSERT_EQ(a.size(), 2000u);
  EXPECT_EQ(a[1999][119], 1999 * 1000 + 119);
  // Row 2 was longer than the file's rows: its cells past them stay.
  ASSERT_EQ(a[2].size(), 300u);
  EXPECT_EQ(a[2][119], 2119);
  EXPECT_EQ(a[2][120], 9);
  EXPECT_TRUE(Reports().empty());
}

// A parse under way is dropped by whatever ends or replaces the interpreter's list: nothing
// of it lands, nothing is freed under the worker (the sanitizer build watches), and the
// command read again afresh lands as usual.
TEST_F(CsvImportWaitTest, AParseUnderWayIsDroppedSafely) {
  Write("db.csv", DatabaseCsv(4000, 1500, "x", true));
  Write("xy.csv", XYCsv(3000, 200));
  const EventCommand commands[] = {DatabaseRead("db.csv", 0, 5000), XYRead("xy.csv", 0, 5000)};
  struct Ending {
    const char* name;
    std::function<void(Game_EventInterpreter&)> end;
  };
  const Ending endings[] = {
      {"the list cleared (a load)", [](Game_EventInterpreter& in) { in.ClearState(); }},
      {"the interpreter reset", [](Game_EventInterpreter& in) { in.Reset(false); }},
      {"a copy assigned over it (the game's reset)", [](Game_EventInterpreter& in) { in = Game_EventInterpreter{}; }},
      {"the whole game reset",
       [](Game_EventInterpreter&) {
         const std::string folder = GameFolder;
         const int language = SystemLanguage, version = GameDataVersion;
         ResetGameState();
         GameFolder = folder;
         SystemLanguage = language;
         GameDataVersion = version;
         SceneNumber = 1;
       }},
  };
  for (const EventCommand& command : commands) {
    for (const Ending& e : endings) {
      SCOPED_TRACE(std::string(e.name) + " " + std::to_string(command.args[0]));
      Prepare();
      Game_EventInterpreter& in = RootInterpreter();
      in.ownCommands = {command, Cmd({kEndOfListCode})};
      in.Start(in.ownCommands, -1, 7, -1, -1);
      CommandsThisFrame = 0;
      in.Run();
      ASSERT_TRUE(in.Running());
      ASSERT_NE(in.csvImport, nullptr);
      e.end(in);
      EXPECT_EQ(in.csvImport, nullptr);
      Prepare();
      for (int f = 0; f < 5; ++f) {
        CommandsThisFrame = 0;
        in.Run();
      }
      EXPECT_EQ(VariableDatabase.DataCount(kType), 1);
      EXPECT_EQ(LiveXYArrays.byNumber[kArray].size(), 3u);
    }
  }
  // An interpreter that goes while its parse is under way.
  {
    auto in = std::make_unique<Game_EventInterpreter>();
    in->ownCommands = {commands[0], Cmd({kEndOfListCode})};
    in->Start(in->ownCommands, -1, 7, -1, -1);
    CommandsThisFrame = 0;
    in->Run();
    ASSERT_NE(in->csvImport, nullptr);
    in.reset();
  }
  // A copy made while the parse is under way reads the file itself.
  Prepare();
  {
    Game_EventInterpreter in;
    in.ownCommands = {commands[0], Cmd({kEndOfListCode})};
    in.Start(in.ownCommands, -1, 7, -1, -1);
    CommandsThisFrame = 0;
    in.Run();
    Game_EventInterpreter copy(in);
    EXPECT_EQ(copy.csvImport, nullptr);
    ASSERT_NE(in.csvImport, nullptr);
  }
  EXPECT_EQ(VariableDatabase.DataCount(kType), 1);
  RunAcrossFrames(commands[0]);
  EXPECT_EQ(VariableDatabase.DataCount(kType), 4000);
}

}  // namespace
