// The XY-array commands: cells (255), CSV files (256), rows and cells (257), with their
// reports byte for byte, the caps that keep arrays inside the store's limits, and the
// same command list run on a map page and as a sped-up common event.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "foundation/game_files.h"
#include "gamedata/processing_location.h"
#include "gamedata/xy_array.h"
#include "interpreter/command_families.h"
#include "messages/message_table.h"
#include "script_fixture.h"

namespace {

using testsupport::Var;

// Report area 3 is packed into bits 8 to 11 of every cell command.
constexpr int kXyArea = 3;
// Bit 16 makes the command name its array through string argument 1.
constexpr int32_t kNamed = 1 << 16;
constexpr int32_t kText0 = 3000000;   // string variable 0
constexpr int32_t kText1 = 3000001;

// Argument 4 of 255: operand kind, operator, report area, mode.
constexpr int32_t CellFlags(int kind, int op, int mode, int32_t extra = 0) {
  // CellFlags(2, 5, kRead) = 2 | 0x50 | 0x300 | 0x1000 = 0x1352.
  return extra | kind | (op << 4) | (kXyArea << 8) | (mode << 12);
}
constexpr int kWrite = 0;
constexpr int kRead = 1;
// Argument 4 of 257: operation, order, cell form.
constexpr int32_t RowFlags(int operation, int order = 0, bool cells = false) {
  // Operation sits at bit 12, order at bit 20 and the cell form at bit 24. RowFlags(kSort, 1,
  // true) = 0x1103000.
  return (operation << 12) | (order << 20) | (cells ? 1 << 24 : 0);
}
enum { kInsert = 0, kRemove = 1, kCopy = 2, kSort = 3 };

EventCommand Cmd(IntList args, StringList strings = {}) {
  EventCommand c;
  c.args = std::move(args);
  c.strings = std::move(strings);
  return c;
}
EventCommand Write(int32_t array, int32_t r, int32_t c, int op, int32_t value, int kind = 0) {
  // In a write, argument 5 is the value source; in a read it is the target variable.
  return Cmd({255, array, r, c, CellFlags(kind, op, kWrite), value});
}
EventCommand Read(int32_t array, int32_t r, int32_t c, int op, int32_t target) {
  return Cmd({255, array, r, c, CellFlags(0, op, kRead), target});
}
EventCommand Rows(int32_t array, int32_t r, int32_t c, int32_t flags, int32_t n) {
  return Cmd({257, array, r, c, flags, n});
}
EventCommand File(int32_t array, int32_t r, int mode, int32_t n, const std::string& name) {
  // Mode 1 writes the CSV and mode 0 reads it. The file name goes in string argument 0 and the row
  // count in argument 5.
  return Cmd({256, array, r, 0, mode << 12, n}, {name});
}

// This gives direct access to the numbered store, so a test can seed an array before a run.
XYArray& Numbered(int32_t key) { return LiveXYArrays.byNumber[key]; }
std::vector<int32_t> Row(int32_t key, size_t r) {
  const XYArray* a = FindXYArrayByNumber(key);
  // A missing array or row gives an empty vector instead of reading past the end.
  return a && r < a->size() ? (*a)[r] : std::vector<int32_t>{};
}

class XyCommandsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    savedLanguage_ = SystemLanguage;
    // The language is saved and restored so that the setting does not leak into later tests.
    SystemLanguage = 0;  // the reports are compared in the message table's own texts
    RegisterXyArrayCommands();
  }
  void TearDown() override {
    SystemLanguage = savedLanguage_;
    ScriptTest::TearDown();
  }
  void Run(std::vector<EventCommand> list) {
    // Each list is closed with the end-of-list command before it runs.
    list.push_back(Cmd({kEndOfListCode}));
    RunGeneral(list);
  }
  // The reports so far, each holding its message in full, in this order.
  void ExpectReports(const std::vector<std::string>& messages) {
    const std::vector<std::string> reports = Reports();
    // The counts must match exactly, so an extra report fails. ASSERT stops before reports[i]
    // could run past the end.
    ASSERT_EQ(reports.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i)
      EXPECT_NE(reports[i].find(messages[i]), std::string::npos) << reports[i] << "\n" << messages[i];
  }
  std::filesystem::path Game() const { return std::filesystem::path(GameFolder); }
  static std::string Bytes(const std::filesystem::path& p) {
    // Opening in binary keeps CR LF and the BOM exactly as they were written.
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  int savedLanguage_ = 0;
};

// ---- 255 ----------------------------------------------------------------------------------

TEST_F(XyCommandsTest, CellWritesWithEveryOperator) {
  struct Case {
    const char* what;
    int op;
    int32_t cell, value, result;
  };
  // Unlike the variable-plus combine, cell writes wrap in 32 bits: INT_MAX + 1 gives INT_MIN,
  // 65536 * 65536 gives 0, and INT_MIN / -1 gives INT_MIN. Division by 0 keeps the cell, and a
  // remainder by 0 gives 0.
  const Case cases[] = {
      {"= ", 0, 10, 7, 7},         {"+5 on 10", 1, 10, 5, 15},      {"-", 2, 10, 3, 7},
      {"*", 3, 10, 4, 40},         {"/0 keeps", 4, 10, 0, 10},      {"/", 4, -7, 2, -3},
      {"%0 gives 0", 5, 10, 0, 0}, {"%", 5, -7, 2, -1},             {"larger", 6, 10, 12, 12},
      {"smaller", 7, 10, 12, 10},  {"+ wraps", 1, INT_MAX, 1, INT_MIN}, {"* wraps", 3, 65536, 65536, 0},
      {"min / -1 wraps", 4, INT_MIN, -1, INT_MIN}, {"operator 8 stores nothing", 8, 10, 3, 10},
      {"operator 15 stores nothing", 15, 10, 3, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Numbered(4) = {{k.cell}};
    Put(Var(0), k.value);
    Run({Write(4, 0, 0, k.op, Var(0))});
    EXPECT_EQ(Row(4, 0), std::vector<int32_t>{k.result});
  }
  ExpectReports({});
}

TEST_F(XyCommandsTest, CellWriteValueSources) {
  struct Case {
    const char* what;
    int kind;
    int32_t argument;
    StringList strings;
    int32_t stored;
  };
  PutText(kText0, "42abc");
  Put(Var(0), 9);
  Put(Var(1), kText0);
  // The text "42abc" is read as 42. Kind 1 reads Var(1), which holds the code of string variable
  // 0, so it also gets 42. Kind 2 parses " -15x" as -15. Kinds 3 and 15 leave the seeded -1.
  const Case cases[] = {
      {"a literal", 0, 77, {}, 77},
      {"a variable", 0, Var(0), {}, 9},
      {"a text variable read as a number", 0, kText0, {}, 42},
      {"indirect: the code in a variable", 1, Var(1), {}, 42},
      {"the text of string argument 0", 2, 0, {" -15x"}, -15},
      {"kind 3 stores nothing", 3, 77, {}, -1},
      {"kind 15 stores nothing", 15, 77, {}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Numbered(2) = {{-1}};
    Run({Cmd({255, 2, 0, 0, CellFlags(k.kind, 0, kWrite), k.argument}, k.strings)});
    EXPECT_EQ(Row(2, 0), std::vector<int32_t>{k.stored});
  }
}

TEST_F(XyCommandsTest, CellReadsAndShapes) {
  // A write creates the array; a cell outside it reads 0.
  Run({Write(4, 2, 3, 0, 7), Read(4, 2, 3, 0, Var(0)), Read(4, 5, 0, 0, Var(1))});
  EXPECT_EQ(Get(Var(0)), 7);
  EXPECT_EQ(Get(Var(1)), 0);
  // Rows 4 and width 9 of a ragged array; 0 for a missing array, which stays missing.
  Numbered(6) = {{1}, std::vector<int32_t>(9, 1), {}, {2, 3}};
  // Row -1 answers the row count, 4. Column -1 answers 9, the widest row's width rather than row
  // 0's 1. Array 60 answers 0 and is not created.
  Run({Read(6, -1, 0, 0, Var(2)), Read(6, 0, -1, 0, Var(3)), Read(60, -1, 0, 0, Var(4)), Read(60, 0, -1, 0, Var(5))});
  EXPECT_EQ(Get(Var(2)), 4);
  EXPECT_EQ(Get(Var(3)), 9);
  EXPECT_EQ(Get(Var(4)), 0);
  EXPECT_EQ(Get(Var(5)), 0);
  EXPECT_FALSE(XYArrayExistsByNumber(60));
  // Read operators: + on the variable; 8 stores nothing.
  Put(Var(6), 100);
  // 100 + 7 = 107, and operator 8 leaves that in place.
  Run({Read(4, 2, 3, 1, Var(6)), Read(4, 2, 3, 8, Var(6))});
  EXPECT_EQ(Get(Var(6)), 107);
  // Into a string variable: 1234567 appended; operator 0 replaces; 2 stores nothing.
  Numbered(4)[2][3] = 1234567;
  PutText(kText0, "x=");
  // Into a string variable, operator 1 appends the decimal text of the cell.
  Run({Read(4, 2, 3, 1, kText0)});
  EXPECT_EQ(Text(kText0), "x=1234567");
  Run({Read(4, 2, 3, 2, kText0)});
  EXPECT_EQ(Text(kText0), "x=1234567");
  Run({Read(4, 0, 0, 0, kText0)});
  EXPECT_EQ(Text(kText0), "0");
  // -2 empties the array, then a row.
  Numbered(5) = {{1, 2}, {3}};
  // Column -2 empties row 1 alone. Row -2 below empties the whole array, which then counts 0 rows
  // but still exists.
  Run({Write(5, 1, -2, 0, 0)});
  EXPECT_EQ(*FindXYArrayByNumber(5), (XYArray{{1, 2}, {}}));
  Run({Write(5, -2, 0, 0, 0), Read(5, -1, 0, 0, Var(7))});
  EXPECT_EQ(Get(Var(7)), 0);
  EXPECT_TRUE(XYArrayExistsByNumber(5));
  ExpectReports({});
}

TEST_F(XyCommandsTest, ArraysByName) {
  // Flag 0x10000 names the array by string argument 1 when four string arguments come;
  // a backslash code in it is expanded, a name without one is taken as it is.
  PutText(kText1, "5");
  const int32_t named = CellFlags(0, 0, kWrite, kNamed);
  Run({Cmd({255, 0, 0, 0, named, 11}, {"", "board\\s[1]", "", ""}),
       Cmd({255, 0, 0, 0, named, 12}, {"", "plain[x]", "", ""})});
  EXPECT_EQ(GetXYCellByName("board5", 0, 0), 11);
  EXPECT_EQ(GetXYCellByName("plain[x]", 0, 0), 12);
  // Without four string arguments the flag is passed over: array number 0.
  Run({Cmd({255, 0, 0, 0, named, 13}, {"", "board5"})});
  EXPECT_EQ(GetXYCellByNumber(0, 0, 0), 13);
  // A string variable in argument 1 names the array by its text, unexpanded.
  PutText(kText0, "s\\s[1]");
  // Here the name comes from the variable's text and stays unexpanded, where string argument 1
  // above turned \s[1] into 5.
  Run({Write(kText0, 1, 1, 0, 14)});
  EXPECT_EQ(GetXYCellByName("s\\s[1]", 1, 1), 14);
}

TEST_F(XyCommandsTest, RangeReportsByteForByte) {
  Put(Var(0), 77);
  // Var(0) stays 77: no read that reports stores anything. A column of 10000 adds 1 to row 9999,
  // giving the 10000 reported; 20000 adds 2 to row 10000, giving 10002.
  Run({Read(4, -2, -3, 0, Var(0)), Read(4, 9999, 10000, 0, Var(0)), Write(4, 10000, 20000, 0, 1)});
  EXPECT_EQ(Get(Var(0)), 77);
  const std::vector<std::string> expected = {
      "DB操作：データ番号がマイナスです！ => データ -2 > XY配列 [ タイプ:4　データ:-2　項目:-3 ]",
      "DB操作：項目番号がマイナスです！ => -3 > XY配列 [ タイプ:4　データ:-2　項目:-3 ]",
      // Columns of 10000 and more carry into the row.
      "DB操作：XY配列のデータ番号が1万以上です！ => データ 10000 > XY配列 [ 4 : 10000 : 0 ]",
      "DB操作：XY配列のデータ番号が1万以上です！ => データ 10002 > XY配列 [ 4 : 10002 : 0 ]",
  };
  ExpectReports(expected);
  // None of these commands creates array 4.
  EXPECT_FALSE(XYArrayExistsByNumber(4));
}

// ---- 256 ----------------------------------------------------------------------------------

TEST_F(XyCommandsTest, FileWriteAndReadBack) {
  XYArray& a = Numbered(3);
  for (int r = 0; r < 30; ++r) a.push_back({r, r * 2});
  // 50 rows from row 10 of an array of 30 rows write rows 10 to 29, into a new folder.
  Run({File(3, 10, 1, 50, "out/sub/a.csv")});
  const std::string bytes = Bytes(Game() / "out/sub/a.csv");
  // The header is 16 bytes: a three-byte BOM, then "Array Data," and CR LF. Each data line ends in
  // a comma.
  ASSERT_EQ(bytes.substr(0, 16), "\xEF\xBB\xBF" "Array Data,\r\n");
  EXPECT_EQ(bytes.substr(16, 14), "10,20,\r\n11,22,");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 21);
  // No temporary file is left beside the finished CSV.
  EXPECT_FALSE(std::filesystem::exists(Game() / "out/sub/a.csv.tmp"));
  // Read back into a named array from row 2.
  Run({Cmd({256, 0, 2, 0, kNamed, 100}, {"out/sub/a.csv", "back", "", ""})});
  const XYArray* back = FindXYArrayByName("back");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->size(), 22u);
  EXPECT_EQ((*back)[2], (std::vector<int32_t>{10, 20}));
  EXPECT_EQ((*back)[21], (std::vector<int32_t>{29, 58}));
  ExpectReports({});
}

TEST_F(XyCommandsTest, FileRefusalsAndEmptyWrites) {
  // A missing array, or a first row at its end, writes the header alone and creates nothing.
  Numbered(3) = {{1}};
  // Array 77 does not exist, and row 1 is the end of a one-row array. Both write only the header.
  Run({File(77, 0, 1, 5, "none.csv"), File(3, 1, 1, 5, "end.csv")});
  EXPECT_EQ(Bytes(Game() / "none.csv"), "\xEF\xBB\xBF" "Array Data,\r\n");
  EXPECT_EQ(Bytes(Game() / "end.csv"), "\xEF\xBB\xBF" "Array Data,\r\n");
  EXPECT_FALSE(XYArrayExistsByNumber(77));
  // Refused names; r = -1 reports even with n = 0; n of 0 is silent.
  Run({File(3, 0, 1, 5, "../x.csv"), File(3, 0, 0, 5, "c:x.csv"), File(3, -1, 1, 0, "y.csv"),
       File(3, 0, 1, 0, "z.csv")});
  const std::string refused = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
  const std::vector<std::string> expected = {refused, refused, "DB操作：データ番号がマイナスです！ => データ -1"};
  ExpectReports(expected);
  EXPECT_FALSE(std::filesystem::exists(Game() / "y.csv"));
  EXPECT_FALSE(std::filesystem::exists(Game() / "z.csv"));
}

TEST_F(XyCommandsTest, FileWriteFailureKeepsTheOldFile) {
  Numbered(3) = {{5}};
  // A name so long that no temporary file fits beside it: the write cannot happen.
  const std::string keep = std::string(246, 'k') + ".csv";
  std::ofstream(Game() / keep, std::ios::binary) << "old";
  Run({File(3, 0, 1, 1, keep)});
  EXPECT_EQ(Bytes(Game() / keep), "old");
  ExpectReports({"DB操作：CSVファイルを書き込めませんでした"});
}

TEST_F(XyCommandsTest, FileReadPastRow9999StopsWithOneReport) {
  std::ofstream(Game() / "many.csv", std::ios::binary) << "h\r\n1,2,\r\n3,4,\r\n5,6,\r\n";
  // Starting at row 9999, only the first data row fits: array 8 ends with 10000 rows and one
  // report. From row 12000 nothing fits, array 9 stays empty, and again there is one report.
  Run({File(8, 9999, 0, 100, "many.csv"), File(9, 12000, 0, 100, "many.csv")});
  EXPECT_EQ(GetXYArrayRowCountByNumber(8), 10000);
  EXPECT_EQ(Row(8, 9999), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(GetXYArrayRowCountByNumber(9), 0);
  const std::vector<std::string> expected = {
      "DB操作：XY配列のデータ番号が1万以上です！ => データ 10000 > XY配列 [ 8 : 10000 : 0 ]",
      "DB操作：XY配列のデータ番号が1万以上です！ => データ 12000 > XY配列 [ 9 : 12000 : 0 ]",
  };
  ExpectReports(expected);
}

// ---- 257 ----------------------------------------------------------------------------------

XYArray Sized(size_t rows) {
  // Each row holds its own index, so a moved or copied row shows where it came from.
  XYArray a(rows);
  for (size_t r = 0; r < rows; ++r) a[r] = {static_cast<int32_t>(r)};
  return a;
}

TEST_F(XyCommandsTest, RowOperations) {
  struct Case {
    const char* what;
    XYArray before;
    EventCommand command;
    size_t rows;  // the row count after
    XYArray head;  // the first rows after
  };
  // An insert is capped at 10000 rows, so 9998 rows gain 2. An insert past the end grows to r + 1.
  // A copy takes n as the source row and r as the destination, growing to r + 1, and n = -1 copies
  // row 0. The sort uses column 2 as its key, and a row without that cell sorts as 0. Order 2
  // grows to n rows unsorted.
  const Case cases[] = {
      {"insert 5 at row 2 of 9998 rows inserts 2", Sized(9998), Rows(1, 2, 0, RowFlags(kInsert), 5), 10000,
       {{0}, {1}, {}, {}, {2}}},
      {"insert 0 does nothing", Sized(3), Rows(1, 1, 0, RowFlags(kInsert), 0), 3, {{0}, {1}, {2}}},
      {"insert past the end grows to r + 1", Sized(2), Rows(1, 4, 0, RowFlags(kInsert), 3), 5, {{0}, {1}, {}, {}, {}}},
      {"remove 10 from row 7 of 9 rows", Sized(9), Rows(1, 7, 0, RowFlags(kRemove), 10), 7, {{0}}},
      {"remove past the end", Sized(3), Rows(1, 5, 0, RowFlags(kRemove), 2), 3, {{0}, {1}, {2}}},
      {"copy row 3 to 12 of 5 rows", Sized(5), Rows(1, 12, 0, RowFlags(kCopy), 3), 13, {{0}, {1}, {2}, {3}, {4}, {}}},
      {"copy from -1 copies row 0", Sized(3), Rows(1, 2, 0, RowFlags(kCopy), -1), 3, {{0}, {1}, {0}}},
      {"sort with a short row", {{3, 0, 5}, {9, 9}, {1, 1, -2}, {0, 0, 4}}, Rows(1, 0, 2, RowFlags(kSort), 4), 4,
       {{1, 1, -2}, {9, 9}, {0, 0, 4}, {3, 0, 5}}},
      {"descending sort", {{1}, {3}, {2}}, Rows(1, 0, 0, RowFlags(kSort, 1), 3), 3, {{3}, {2}, {1}}},
      {"sort of 1 row does nothing", {{3}, {1}}, Rows(1, 0, 0, RowFlags(kSort), 1), 2, {{3}, {1}}},
      {"order 2 grows without sorting", {{3}, {1}}, Rows(1, 0, 0, RowFlags(kSort, 2), 4), 4, {{3}, {1}, {}, {}}},
      {"r = -1 changes nothing", Sized(2), Rows(1, -1, 0, RowFlags(kRemove), 1), 2, {{0}, {1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Numbered(1) = k.before;
    Run({k.command});
    const XYArray& after = *FindXYArrayByNumber(1);
    EXPECT_EQ(after.size(), k.rows);
    EXPECT_EQ(XYArray(after.begin(), after.begin() + std::min(after.size(), k.head.size())), k.head);
  }
  // Of these cases, only r = -1 reports.
  ExpectReports({"DB操作：データ番号がマイナスです！ => データ -1"});
}

TEST_F(XyCommandsTest, CellOperations) {
  struct Case {
    const char* what;
    std::vector<int32_t> before;
    EventCommand command;
    std::vector<int32_t> after;
  };
  const std::vector<int32_t> full(10000, 1);
  // Insert, remove and copy act on cells of row 0 starting at column 1. A full 10000-cell row
  // takes no insert. A sort of 4 cells from cell 8 first pads the row with zeros up to cell 12.
  // The ascending sort orders 3, 9, 1 into 1, 3, 9.
  const Case cases[] = {
      {"insert 2 at 1", {1, 2, 3}, Rows(1, 0, 1, RowFlags(kInsert, 0, true), 2), {1, 0, 0, 2, 3}},
      {"insert into a full row inserts nothing", full, Rows(1, 0, 1, RowFlags(kInsert, 0, true), 3), full},
      {"remove past the end", {1, 2, 3}, Rows(1, 0, 1, RowFlags(kRemove, 0, true), 9), {1}},
      {"copy cell 4 to 1", {1, 2, 3, 4, 5}, Rows(1, 0, 1, RowFlags(kCopy, 0, true), 4), {1, 5, 3, 4, 5}},
      {"sort 4 from 8 extends to 12", {9, 8, 7, 6, 5, 4}, Rows(1, 0, 8, RowFlags(kSort, 1, true), 4),
       {9, 8, 7, 6, 5, 4, 0, 0, 0, 0, 0, 0}},
      {"ascending sort", {5, 3, 9, 1}, Rows(1, 0, 1, RowFlags(kSort, 0, true), 3), {5, 1, 3, 9}},
      {"order 2 grows without sorting", {5, 3}, Rows(1, 0, 0, RowFlags(kSort, 2, true), 4), {5, 3, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Numbered(1) = {k.before};
    Run({k.command});
    EXPECT_EQ(Row(1, 0), k.after);
  }
  ExpectReports({});
  Numbered(1) = {{1}};
  // A negative column reports only after the silent cases above.
  Run({Rows(1, 0, -4, RowFlags(kInsert, 0, true), 1)});
  ExpectReports({"DB操作：項目番号がマイナスです！ => -4"});
}

// Counts from variables as large as they come: each is held at the store's limits.
TEST_F(XyCommandsTest, HugeCountsStayInsideTheLimits) {
  Put(Var(0), 2000000000);
  Numbered(1) = Sized(3);
  // A copy source of 2000000000 is refused with one report, and the array keeps its 3 rows.
  Run({Rows(1, 1, 0, RowFlags(kCopy), Var(0))});
  EXPECT_EQ(FindXYArrayByNumber(1)->size(), 3u);
  ExpectReports({"DB操作：XY配列のデータ番号が1万以上です！ => データ 2000000000 > XY配列 [ 1 : 2000000000 : 0 ]"});
  // A sort of 2,000,000,000 rows ends at row 10000; the cell sort at cell 10000.
  Run({Rows(1, 5, 0, RowFlags(kSort), Var(0)), Rows(1, 2, 9000, RowFlags(kSort, 0, true), Var(0)),
       Rows(1, 0, 0, RowFlags(kInsert), Var(0)), Rows(1, 0, 0, RowFlags(kInsert, 0, true), Var(0)),
       Rows(1, 0, 3, RowFlags(kCopy, 0, true), Var(0))});
  const XYArray& a = *FindXYArrayByNumber(1);
  EXPECT_EQ(a.size(), 10000u);
  EXPECT_EQ(a[0].size(), 10000u);
  EXPECT_EQ(a[2].size(), 10000u);
  // Only the row copy and the cell copy report; the sorts and inserts stay silent.
  EXPECT_EQ(Reports().size(), 2u);  // the copy source of the cell form
}

// The same list on a map event's page and as a common event after the speed-up pass.
TEST_F(XyCommandsTest, MapPageAndSpedUpCommonEventEndAlike) {
  PutText(kText0, "3");
  const std::vector<EventCommand> body = {
      Write(1, 0, 0, 0, 10),       Write(1, 0, 1, 1, Var(0)),  Write(1, 2, 5, 1, 7),
      Write(1, 0, 0, 4, 3),        Write(1, 0, 0, 5, 2),       Write(1, 1, 1, 0, kText0),
      Read(1, 0, 1, 0, Var(1)),    Read(1, 2, 5, 1, Var(1)),   Read(1, -1, 0, 0, Var(2)),
      Read(1, 0, -1, 0, Var(3)),   Read(1, 2, 5, 6, Var(4)),   Read(1, 0, 0, 3, Var(5)),
      Cmd({255, 0, 1, 1, CellFlags(0, 1, kWrite, kNamed), Var(0)}, {"", "n", "", ""}),
      Cmd({255, 0, 1, 1, CellFlags(0, 0, kRead, kNamed), Var(6)}, {"", "n", "", ""}),
  };
  auto runOnce = [&](bool sped) {
    LiveXYArrays.Clear();
    // Var(0) starts at 4. Reading cell (0, 1), which got 0 + 4, then adding cell (2, 5) = 7 gives
    // Var(1) = 11.
    for (int i = 0; i < 8; ++i) Put(Var(i), i == 0 ? 4 : 0);
    EventCommandList list(body.begin(), body.end());
    list.push_back(Cmd({kEndOfListCode}));
    if (sped) RunPrecompiled(list);
    else RunGeneral(list);
    std::vector<int32_t> vars;
    for (int i = 0; i < 8; ++i) vars.push_back(Get(Var(i)));
    return std::make_pair(LiveXYArrays, vars);
  };
  const auto general = runOnce(false);
  const auto sped = runOnce(true);
  // The plain run and the sped-up run must leave the same numbered and named arrays and the same
  // variables.
  EXPECT_EQ(general.first.byNumber, sped.first.byNumber);
  EXPECT_EQ(general.first.byName, sped.first.byName);
  EXPECT_EQ(general.second, sped.second);
  EXPECT_EQ(general.second[1], 4 + 7);
  // The pass gave the cell commands their fast forms.
  EXPECT_EQ(GameCommonEvents.events[7].commands[1].args[0], 255001);
}

// Loops of cell commands as a map event's page and as a sped-up common event: the pass's
// forms run inside its loop with their arrays found once, and fall back for emptied rows,
// carried columns, reports and arrays that do not exist yet. Arrays, variables and reports
// end alike.
TEST_F(XyCommandsTest, CellLoopsOnAMapPageAndSpedUpEndAlike) {
  // Loop bodies are written at indent 1 so that the closing command matches them.
  const auto at = [](EventCommand c, int indent) {
    c.indent = static_cast<uint8_t>(indent);
    return c;
  };
  const auto plus = [](int32_t target, int32_t a) { return Cmd({121, target, a, 0, VarFlags(1, 0)}); };
  // `before` runs once ahead of the loop.
  const auto loop = [&](int32_t times, std::vector<EventCommand> body, std::vector<EventCommand> before = {}) {
    std::vector<EventCommand> list = std::move(before);
    list.push_back(Cmd({179, times}));
    for (EventCommand& c : body) list.push_back(at(std::move(c), 1));
    list.push_back(Cmd({498}));
    return list;
  };
  const auto named = [](int32_t r, int32_t c, int op, int mode, int32_t operand) {
    return Cmd({255, 0, r, c, CellFlags(0, op, mode, kNamed), operand}, {"", "board", "", ""});
  };
  struct Case {
    const char* what;
    std::vector<EventCommand> list;
  };
  const Case cases[] = {
      {"a new array filled row by row",
       loop(12, {Write(2, Var(0), 1, 1, Var(0)), Read(2, Var(0), 1, 1, Var(1)), Read(2, 3, 1, 0, Var(2)),
                 plus(Var(0), 1)})},
      {"the same cell added to and read back",
       loop(50, {Write(1, 7, 2, 1, 3), Read(1, 7, 2, 0, Var(1)), Read(1, 7, 2, 1, Var(2))}, {Write(1, 7, 2, 0, 5)})},
      {"the array number changes between passes",
       loop(9, {Write(Var(3), 0, Var(0), 0, Var(0)), Read(Var(3), 0, 0, 1, Var(4)), plus(Var(3), 1),
                Cmd({121, Var(3), Var(3), 3, VarFlags(0, 4)}), plus(Var(0), 1)})},
      {"a number moved by the fast arithmetic alone",
       loop(6, {plus(Var(3), 1), Write(Var(3), 1, 1, 0, Var(3)), Read(Var(3), 1, 1, 0, Var(4)),
                Read(Var(3), 9, 9, 0, Var(5))})},
      {"a named array read before it is written",
       loop(5, {named(Var(0), 2, 0, kRead, Var(1)), named(Var(0), 2, 1, kWrite, 4), named(Var(0), 2, 1, kRead, Var(2)),
                plus(Var(0), 1)})},
      {"operators, divisions by 0 and reads with an operator",
       loop(8,
            {Write(4, 0, 0, 2, 7), Write(4, 0, 0, 3, Var(6)), Write(4, 0, 0, 4, Var(7)), Read(4, 0, 0, 1, Var(1)),
             Read(4, 0, 0, 3, Var(2)), Read(4, 0, 0, 4, Var(2)), plus(Var(7), 1)},
            {Write(4, 0, 0, 0, 100)})},
      {"emptied rows and arrays between the passes",
       loop(6, {Write(5, 1, Var(0), 0, 9), Write(5, Var(8), 0, 0, 0), Write(5, 1, Var(9), 0, 0), Read(5, 1, 0, 1, Var(1)),
                plus(Var(8), 1), plus(Var(9), -1)})},
      {"carried columns, reports and refused rows inside the loop",
       loop(4, {Write(6, Var(0), Var(10), 0, 3), Read(6, Var(0), Var(10), 1, Var(1)), Read(6, Var(11), 0, 0, Var(2)),
                Write(6, Var(12), 0, 0, 1), plus(Var(10), 1), plus(Var(11), 1), plus(Var(12), 1)})},
  };
  auto runOnce = [&](const std::vector<EventCommand>& body, bool sped) {
    LiveXYArrays.Clear();
    const size_t reportsBefore = Reports().size();
    // Each start value leads to its own edge case. Var(7) = 0 makes the first division by 0.
    // Var(8) = -3 and Var(9) = 1 reach an emptied array and an emptied row over the passes.
    // Var(10) = 9998 carries a column after two passes, Var(11) = -2 becomes a readable row, and
    // Var(12) = 9999 reaches a refused row.
    const std::vector<int32_t> start = {0, 0, 0, 0, 0, 0, 2, 0, -3, 1, 9998, -2, 9999};
    for (size_t i = 0; i < start.size(); ++i) Put(Var(static_cast<int>(i)), start[i]);
    EventCommandList list(body.begin(), body.end());
    list.push_back(Cmd({kEndOfListCode}));
    if (sped) RunPrecompiled(list);
    else RunGeneral(list);
    std::vector<int32_t> vars;
    for (size_t i = 0; i < start.size(); ++i) vars.push_back(Get(Var(static_cast<int>(i))));
    std::vector<std::string> reports = Reports();
    // Earlier reports are dropped so that each run's own reports are what gets compared.
    reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(reportsBefore));
    return std::make_tuple(LiveXYArrays.byNumber, LiveXYArrays.byName, vars, reports);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto general = runOnce(k.list, false);
    const auto sped = runOnce(k.list, true);
    EXPECT_EQ(std::get<0>(general), std::get<0>(sped));
    EXPECT_EQ(std::get<1>(general), std::get<1>(sped));
    EXPECT_EQ(std::get<2>(general), std::get<2>(sped));
    EXPECT_EQ(std::get<3>(general), std::get<3>(sped));
    // The pass gave the cell commands their fast forms.
    bool fast = false;
    for (const EventCommand& c : GameCommonEvents.events[7].commands)
      fast = fast || (c.args[0] >= 255000 && c.args[0] <= 255304);
    EXPECT_TRUE(fast);
  }
}

}  // namespace
