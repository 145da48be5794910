/*
 * Exercises the XY array store, a set of two-dimensional int32 grids kept in the global
 * LiveXYArrays under either a number key or a name key. The tests cover cell reads and writes,
 * index checks and their reported messages, the save-section byte layout, CSV export and import,
 * and the row and cell editing and sorting helpers. The fixture runs StartGameDataTest before each
 * test and ResetGameState after it. ReportWatch captures reported error text so the tests can
 * check it. Save tests pair WriteStore, which sizes its buffer with a counting pass, with
 * ReadStore, which reads a section back from a byte vector.
 */
#include <unistd.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gamedata/xy_files.h"
#include "gamedata_test_support.h"

namespace {

class XYTest : public ::testing::Test {
 protected:
  void SetUp() override { StartGameDataTest(); }
  void TearDown() override { ResetGameState(); }
};

// A read of a missing numbered array returns 0 with no error and no report, but still leaves array
// 7 existing with zero rows. Number keys and name keys are kept apart, so the name "7" stays
// absent.
TEST_F(XYTest, ReadingAMissingArrayCreatesItEmpty) {
  ReportWatch watch;
  bool error = false;
  EXPECT_EQ(GetXYCellByNumber(7, 0, 0, &error), 0);
  EXPECT_FALSE(error);
  EXPECT_FALSE(watch.Reported());
  EXPECT_TRUE(XYArrayExistsByNumber(7));
  EXPECT_EQ(GetXYArrayRowCountByNumber(7), 0);
  EXPECT_FALSE(XYArrayExistsByName("7"));
}

// Each row gives the data and item indexes to read, the expected first line of the report (null
// when the read is accepted) and the indexes the report shows. A non-strict item past 9999 carries
// into the data number: 25000 gives data 3+2=5 and item 5000, which is accepted. Likewise
// 100000000 carries to data 10000, which is refused. With INT_MAX for both, the item shows
// 2147483647 mod 10000 = 3647 and the data stays INT_MAX.
TEST_F(XYTest, IndexChecksAndTheirMessages) {
  struct Row {
    int data, item;
    bool strict;
    const char* message;  // null: valid
    int shownData, shownItem;
  } rows[] = {
      {10000, 0, false, "DB操作：XY配列のデータ番号が1万以上です！ => データ 10000", 10000, 0},
      {-1, 5, false, "DB操作：データ番号がマイナスです！ => データ -1", -1, 5},
      {-1, -1, false, "DB操作：項目番号がマイナスです！ => -1", -1, -1},
      {3, 25000, false, nullptr, 5, 5000},
      {0, 100000000, false, "DB操作：XY配列のデータ番号が1万以上です！ => データ 10000", 10000, 0},
      {INT_MAX, INT_MAX, false, "DB操作：XY配列のデータ番号が1万以上です！ => データ 2147483647", INT_MAX, 3647},
      {0, 10000, true, nullptr, 1, 0},
  };
  // Each row gets its own ReportWatch, so one row's report text cannot satisfy another row's
  // check.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.data << ", " << r.item);
    ReportWatch watch;
    bool error = false;
    EXPECT_EQ(GetXYCellByName("tbl", r.data, r.item, &error), 0);
    EXPECT_EQ(error, r.message != nullptr);
    if (r.message) {
      // The report's first line is the row's message followed by the array name and the indexes
      // after carrying, not the ones passed in.
      const std::string expected = std::string(r.message) + " > XY配列 [ tbl : " +
                                   std::to_string(r.shownData) + " : " + std::to_string(r.shownItem) + " ]";
      EXPECT_EQ(watch.Text().substr(0, watch.Text().find('\n')), expected);
      EXPECT_EQ(watch.Text().back(), '\n');  // empty location text
    } else {
      EXPECT_FALSE(watch.Reported()) << watch.Text();
    }
  }
  // Refused reads add no array; the carried valid ones do.
  EXPECT_TRUE(XYArrayExistsByName("tbl"));
  // After clearing, a read refused at data 10000 must not create array "x", unlike the accepted
  // reads above.
  LiveXYArrays.Clear();
  GetXYCellByName("x", 10000, 0);
  EXPECT_FALSE(XYArrayExistsByName("x"));
  ReportWatch watch;
  // The strict check does not carry an item of 10000 into the data number. It returns true with a
  // report that shows the raw indexes 4 : 0 : 10000.
  EXPECT_TRUE(CheckXYIndexStrictByNumber(4, 0, 10000));
  EXPECT_NE(watch.Text().find("DB操作：XY配列の項目番号が1万以上です！ => 項目 10000 > XY配列 [ 4 : 0 : 10000 ]"),
            std::string::npos);
}

// Writing cell 5 of row 2 in a missing array creates it with three rows. Rows 0 and 1 stay empty,
// and row 2 is padded with zeros to six cells.
TEST_F(XYTest, WritingGrowsRowsAndCells) {
  SetXYCellByNumber(1, 2, 5, 42, 0);
  const XYArray* a = FindXYArrayByNumber(1);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->size(), 3u);
  EXPECT_TRUE((*a)[0].empty());
  EXPECT_TRUE((*a)[1].empty());
  ASSERT_EQ((*a)[2].size(), 6u);
  EXPECT_EQ((*a)[2][5], 42);
  EXPECT_EQ(GetXYCellByNumber(1, 2, 5), 42);
  // An unknown operator still grows the array.
  SetXYCellByNumber(1, 4, 1, 9, 5);
  EXPECT_EQ(GetXYArrayRowCountByNumber(1), 5);
  // Operator 5 changes nothing, so the cell keeps the zero it was grown with.
  EXPECT_EQ(GetXYCellByNumber(1, 4, 1), 0);
  // A refused write adds nothing.
  SetXYCellByName("n", -1, 0, 1, 0);
  EXPECT_FALSE(XYArrayExistsByName("n"));
}

// Operators, traced from the rows: 0 assigns; 1 adds and 2 subtracts, both wrapping in two's
// complement; 3 multiplies with wrap (65536*65536 gives 0). Operator 4 divides with truncation
// toward zero (-7/2 gives -3). Dividing by zero leaves the cell unchanged, and INT_MIN/-1 stays
// INT_MIN. An unknown operator such as 7 leaves the cell as it was.
TEST_F(XYTest, OperatorsHaveDefinedResults) {
  struct Row {
    int32_t cell, value;
    int op;
    int32_t result;
  } rows[] = {
      {5, 3, 0, 3},
      {INT_MAX, 1, 1, INT_MIN},
      {INT_MIN, 1, 2, INT_MAX},
      {INT_MIN, -1, 3, INT_MIN},
      {65536, 65536, 3, 0},
      {7, 0, 4, 7},
      {-7, 2, 4, -3},
      {INT_MIN, -1, 4, INT_MIN},
      {INT_MAX, -1, 4, -INT_MAX},
      {9, 4, 7, 9},
  };
  for (const Row& r : rows) {
    // The raw write seeds the cell without applying any operator, so each row starts from its own
    // cell value.
    SetXYCellRawByNumber(0, 0, 0, r.cell);
    SetXYCellByNumber(0, 0, 0, r.value, r.op);
    EXPECT_EQ(GetXYCellByNumber(0, 0, 0), r.result) << r.cell << " op" << r.op << " " << r.value;
  }
}

TEST_F(XYTest, WidthAndRowCount) {
  // The width is the longest row (7 cells), and the row count includes the empty middle row. A
  // missing name gives width 0 and is not created.
  LiveXYArrays.byNumber[3] = {{1, 2, 3}, {}, {1, 2, 3, 4, 5, 6, 7}};
  EXPECT_EQ(GetXYArrayWidthByNumber(3), 7);
  EXPECT_EQ(GetXYArrayRowCountByNumber(3), 3);
  EXPECT_EQ(GetXYArrayWidthByName("none"), 0);
  EXPECT_FALSE(XYArrayExistsByName("none"));
}

// The first pass has countOnly set, so it only advances position to measure the section. The
// second pass writes into a buffer of exactly that size, so any drift between the two passes shows
// up as an overrun.
std::vector<uint8_t> WriteStore() {
  SaveBuffer.Reset();
  SaveBuffer.countOnly = true;
  LiveXYArrays.WriteToSave();
  std::vector<uint8_t> bytes(SaveBuffer.position);
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  LiveXYArrays.WriteToSave();
  EXPECT_FALSE(SaveBuffer.overrun);
  return bytes;
}

// Returns ReadFromSave's result and leaves SaveBuffer.position and overrun for the caller to
// inspect.
bool ReadStore(std::vector<uint8_t>& bytes) {
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  return LiveXYArrays.ReadFromSave();
}

// Pins the exact section bytes for one numbered array holding the row {5, -1}, so any change to
// the layout fails here first.
TEST_F(XYTest, SaveSectionGoldenBytes) {
  LiveXYArrays.byNumber[1] = {{5, -1}};
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 5, 0, 0, 0,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(WriteStore(), expected);
}

// Covers a negative key, an INT_MAX key with no rows, the empty name and a non-ASCII name, all of
// which must survive a save and read unchanged.
TEST_F(XYTest, SaveSectionRoundTrip) {
  LiveXYArrays.byNumber[-4] = {{1}, {}, {2, 3}};
  LiveXYArrays.byNumber[INT_MAX] = {};
  LiveXYArrays.byName[""] = {{7}};
  LiveXYArrays.byName["名前"] = {{}, {8, 9}};
  // The copy is taken before Clear, so it holds the expected contents for the comparisons after
  // the read.
  const XYArrayStore saved = LiveXYArrays;
  std::vector<uint8_t> bytes = WriteStore();
  LiveXYArrays.Clear();
  LiveXYArrays.byName["other"] = {{1}};
  EXPECT_TRUE(ReadStore(bytes));
  // The read must consume every written byte, no more and no fewer.
  EXPECT_EQ(SaveBuffer.position, bytes.size());
  EXPECT_EQ(LiveXYArrays.byNumber, saved.byNumber);
  EXPECT_EQ(LiveXYArrays.byName.at("名前"), saved.byName.at("名前"));
  EXPECT_EQ(LiveXYArrays.byName.at(""), saved.byName.at(""));
  EXPECT_TRUE(XYArrayExistsByName("other"));  // arrays the section does not name stay
}

// A section whose arrays come in any order reads whole and saves again in key order
// (numbers ascending, names bytewise), so the same store always saves to the same bytes.
TEST_F(XYTest, SaveSectionKeepsKeyOrderWhateverTheReadOrder) {
  // Builds a section by hand. It writes the count of numbered arrays, then each key followed by
  // its array, then the count of named arrays, then each name followed by its array.
  struct Section {
    std::vector<uint8_t> b;
    // Writes little-endian bytes and shifts the value as uint32, so negative values split into
    // bytes without a signed shift.
    void I32(int32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i))); }
    void Array(int32_t cell) {  // one row of one cell
      b.insert(b.end(), {1, 0, 1, 0});
      I32(cell);
    }
    void Name(const std::string& n) {
      // The length counts the trailing zero byte, so "ab" is written as length 3, then 'a', 'b',
      // 0.
      I32(static_cast<int32_t>(n.size() + 1));
      b.insert(b.end(), n.begin(), n.end());
      b.push_back(0);
    }
    static Section Of(const std::vector<int32_t>& numbers, const std::vector<std::string>& names) {
      Section s;
      s.I32(static_cast<int32_t>(numbers.size()));
      for (int32_t n : numbers) {
        s.I32(n);
        // Each numbered array's single cell holds its own key, so -5 reads back as {{-5}}.
        s.Array(n);
      }
      s.I32(static_cast<int32_t>(names.size()));
      for (const std::string& n : names) {
        s.Name(n);
        // Each named array's single cell holds its name's length, so "alpha" reads back as {{5}}.
        s.Array(static_cast<int32_t>(n.size()));
      }
      return s;
    }
  };
  // The keys 70000 and 99999 lie past the 10000 index limit, yet the section still carries them.
  const std::vector<int32_t> numbers = {70000, -5, 12, 0, INT_MIN, 3, 99999, -1};
  const std::vector<std::string> names = {"zeta", "b", "", "alpha", "名前", "ab", "B"};
  std::vector<uint8_t> shuffled = Section::Of(numbers, names).b;
  ASSERT_TRUE(ReadStore(shuffled));
  EXPECT_EQ(LiveXYArrays.byNumber.at(-5), (XYArray{{-5}}));
  EXPECT_EQ(LiveXYArrays.byName.at("alpha"), (XYArray{{5}}));

  std::vector<int32_t> sortedNumbers = numbers;
  std::vector<std::string> sortedNames = names;
  std::sort(sortedNumbers.begin(), sortedNumbers.end());
  // std::string compares chars as unsigned bytes. The names therefore sort as "", "B", "ab",
  // "alpha", "b", "zeta", and then the UTF-8 name, whose bytes are all at least 0x80.
  std::sort(sortedNames.begin(), sortedNames.end());
  EXPECT_EQ(WriteStore(), Section::Of(sortedNumbers, sortedNames).b);
}

// With this older SaveFormatVersion the read succeeds without consuming any byte and leaves the
// existing arrays untouched.
TEST_F(XYTest, OldSaveFormatReadsNothing) {
  SaveFormatVersion = 146;
  LiveXYArrays.byNumber[2] = {{1}};
  std::vector<uint8_t> bytes = {1, 2, 3};
  EXPECT_TRUE(ReadStore(bytes));
  EXPECT_EQ(SaveBuffer.position, 0u);
  EXPECT_EQ(LiveXYArrays.byNumber.size(), 1u);
}

TEST_F(XYTest, DamagedSaveSectionsOverrun) {
  LiveXYArrays.byNumber[1] = {{5, -1}, {3}};
  LiveXYArrays.byName["ab"] = {{4}};
  std::vector<uint8_t> full = WriteStore();
  // Every proper prefix of a valid section, from zero bytes to one byte short, must fail and set
  // overrun.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    LiveXYArrays.Clear();
    EXPECT_FALSE(ReadStore(bytes)) << cut;
    EXPECT_TRUE(SaveBuffer.overrun);
  }
  // Counts and lengths far larger than the bytes that follow, and a negative name length, must all
  // be refused with overrun.
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"huge numbered count", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0}},
      {"huge row count", {1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF}},
      {"huge cell count", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0xFF, 0xFF, 1, 2}},
      {"huge name length", {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0}},
      {"negative name length", {0, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    LiveXYArrays.Clear();
    EXPECT_FALSE(ReadStore(row.bytes));
    EXPECT_TRUE(SaveBuffer.overrun);
  }
}

// ---- CSV files ----------------------------------------------------------------------

std::string ReadFile(const std::filesystem::path& p) {
  // Binary mode keeps the CR LF pairs and the byte order mark byte for byte.
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each test gets a fresh directory under PLAYER_BINARY_DIR, named with the process id, and removes
// it afterward. GameFolder is set to that directory with a trailing slash.
class XYFileTest : public XYTest {
 protected:
  void SetUp() override {
    XYTest::SetUp();
    dir_ = std::filesystem::path(PLAYER_BINARY_DIR) / ("xy_file_test." + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    GameFolder = dir_.string() + "/";
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    XYTest::TearDown();
  }
  // Writes text unchanged in binary mode and returns the full path, for use by the load calls.
  std::string Write(const std::string& name, const std::string& text) {
    const auto p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::filesystem::path dir_;
};

// A saved CSV is a UTF-8 byte order mark, an "Array Data," header, then one CRLF-ended line per
// row with a comma after every cell. The short row {7} is padded to width 2. Loading it back from
// data 0 with a limit of 100 yields 2 rows.
TEST_F(XYFileTest, SaveWritesTheGoldenBytesAndLoadsThemBack) {
  LiveXYArrays.byNumber[3] = {{1, 2}, {7}};
  const std::string path = (dir_ / "a.csv").string();
  ASSERT_TRUE(SaveXYArrayCsvByNumber(path, 3, 0, 2));
  EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF" "Array Data,\r\n1,2,\r\n7,0,\r\n");
  EXPECT_EQ(LoadXYArrayFileByName(path, "copy", 0, 100), 2);
  EXPECT_EQ(LiveXYArrays.byName["copy"], (XYArray{{1, 2}, {7, 0}}));
}

// Rows beyond the array are written as zeros across its width. A missing array writes empty lines
// and is not created, and a path into missing folders fails.
TEST_F(XYFileTest, SaveWritesMissingRowsAsZerosAndNeverCreates) {
  LiveXYArrays.byName["w"] = {{1, 2, 3}};
  EXPECT_EQ(FormatXYArrayCsvByName("w", 0, 2), "\xEF\xBB\xBF" "Array Data,\r\n1,2,3,\r\n0,0,0,\r\n");
  EXPECT_EQ(FormatXYArrayCsvByNumber(55, 0, 2), "\xEF\xBB\xBF" "Array Data,\r\n\r\n\r\n");
  EXPECT_FALSE(XYArrayExistsByNumber(55));
  EXPECT_FALSE(SaveXYArrayCsvByNumber((dir_ / "no" / "such" / "x.csv").string(), 1, 0, 1));
}

// Relative paths resolve under GameFolder, and a backslash works as a separator. Paths that climb
// out with .. and absolute paths are refused with a report.
TEST_F(XYFileTest, SavingStaysInsideTheGameFolder) {
  LiveXYArrays.byNumber[1] = {{5}};
  EXPECT_FALSE(SaveXYArrayCsvByNumber("Data/x.csv", 1, 0, 1));  // no folder is made
  std::filesystem::create_directories(dir_ / "Data");
  EXPECT_TRUE(SaveXYArrayCsvByNumber("Data\\x.csv", 1, 0, 1));
  EXPECT_EQ(ReadFile(dir_ / "Data" / "x.csv"), "\xEF\xBB\xBF" "Array Data,\r\n5,\r\n");
  for (const char* refused : {"../outside.csv", "Data/../../outside.csv", "/tmp/outside.csv"}) {
    ReportWatch watch;
    EXPECT_FALSE(SaveXYArrayCsvByNumber(refused, 1, 0, 1)) << refused;
    EXPECT_NE(watch.Text().find("ゲームフォルダ外部には"), std::string::npos);
  }
  // The refused saves must leave no file next to the game folder.
  EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "outside.csv"));
}

// In each row, first is the data number the first line after the header goes to, limit is the most
// rows read, and answer is the expected row count. Observed rules: an empty field is 0, and a
// trailing comma adds no cell. Quotes may hold doubled quotes and commas, and only the leading
// digits count. Tabs also separate cells, and a zero byte ends the text. Values clamp to the int
// range, and cells led by control bytes read as 0 without swallowing the next cell.
TEST_F(XYFileTest, ParsingCells) {
  struct Row {
    const char* name;
    std::string text;
    int first, limit;
    int answer;
    XYArray cells;
  } rows[] = {
      {"empty field", "h\r\n1,,3,\r\n", 0, 100, 1, {{1, 0, 3}}},
      {"last line without end", "h\r\n4,5", 0, 100, 1, {{4}}},
      {"quoted digits", "h\n\"12\",abc,\r\n", 0, 100, 1, {{12, 0}}},
      {"doubled quote and comma inside", "h\n\"3,\"\"x\",7,\n", 0, 100, 1, {{3, 7}}},
      {"header only", "Array Data,", 0, 100, 1, {}},
      {"empty file", "", 0, 100, 1, {}},
      {"no bom, tabs", "h\n1\t2\t\n", 2, 100, 1, {{}, {}, {1, 2}}},
      {"row limit", "h\n1,\n2,\n3,\n", 0, 1, 1, {{1}}},
      {"text ends at a zero byte", std::string("h\n1,\n2,\0" "3,\n", 10), 0, 100, 2, {{1}, {2}}},
      {"sign and spaces", "h\n -5,+6,99999999999,-99999999999,\n", 0, 100, 1,
       {{-5, 6, INT_MAX, INT_MIN}}},
      {"text code in a cell", "h\n\x01\x03" "ab9,4,\n", 0, 100, 1, {{0, 4}}},
      {"text code running past the end", "h\n5,\x01\xF0", 0, 100, 1, {{5}}},
      {"code byte after a quote", "h\n\"1\"\x01\x02\x05,2,\n", 0, 100, 1, {{1, 2}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    LiveXYArrays.Clear();
    ReportWatch watch;
    EXPECT_EQ(ParseXYArrayCsvByNumber(r.text, 1, r.first, r.limit), r.answer);
    const XYArray* a = FindXYArrayByNumber(1);
    // A missing array compares as empty, so header-only or empty text may leave no array at all.
    EXPECT_EQ(a ? *a : XYArray{}, r.cells);
    EXPECT_FALSE(watch.Reported()) << watch.Text();
  }
}

// The first cell of a row past 9999 is reported once and ends the read.
TEST_F(XYFileTest, RowsPastTheLastDataNumberStopTheRead) {
  ReportWatch watch;
  // Rows start at data 9999, so the second row would go to 10000. That row is reported, the read
  // stops and 1 is returned, and the array holds 10000 rows with the first line in the last one.
  EXPECT_EQ(ParseXYArrayCsvByNumber("h\n1,2,\n3,4,\n", 9, 9999, 100), 1);
  EXPECT_NE(watch.Text().find("データ 10000"), std::string::npos);
  const XYArray* a = FindXYArrayByNumber(9);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size(), 10000u);
  EXPECT_EQ((*a)[9999], (std::vector<int32_t>{1, 2}));
  // The first data number near the int limit does not overflow.
  watch.Clear();
  // Starting at INT_MAX is refused before any row is stored, so 0 rows are read and no array is
  // created.
  EXPECT_EQ(ParseXYArrayCsvByNumber("h\n1,\n2,\n", 10, INT_MAX, 100), 0);
  EXPECT_TRUE(watch.Reported());
  EXPECT_FALSE(XYArrayExistsByNumber(10));
}

// A missing file is reported with its name, returns 0 rows and creates no array.
TEST_F(XYFileTest, MissingFileIsReported) {
  ReportWatch watch;
  EXPECT_EQ(LoadXYArrayFileByNumber((dir_ / "missing.csv").string(), 1, 0, 10), 0);
  EXPECT_NE(watch.Text().find("読み込みエラー"), std::string::npos);
  EXPECT_NE(watch.Text().find("missing.csv がありません"), std::string::npos);
  EXPECT_FALSE(XYArrayExistsByNumber(1));
}

TEST_F(XYFileTest, SomethingOtherThanAFileIsReportedAsSuchWithoutBlocking) {
  std::filesystem::create_directories(dir_ / "folder.csv");
  // Opening a FIFO for reading blocks until a writer appears, so without a check for regular files
  // this test would hang instead of failing.
  ASSERT_EQ(mkfifo((dir_ / "pipe.csv").c_str(), 0600), 0);
  for (const char* name : {"folder.csv", "pipe.csv"}) {
    ReportWatch watch;
    EXPECT_EQ(LoadXYArrayFileByNumber((dir_ / name).string(), 1, 0, 10), 0) << name;
    EXPECT_NE(watch.Text().find(std::string(name) + " は通常のファイルではありません"), std::string::npos)
        << watch.Text();
    // The report must not also call the path missing, since it does exist.
    EXPECT_EQ(watch.Text().find("がありません"), std::string::npos) << watch.Text();
  }
  EXPECT_FALSE(XYArrayExistsByNumber(1));
}

// Cells go straight into their rows: a later row of the same array and cells beyond the
// row's end are placed as a cell-by-cell write would place them.
TEST_F(XYFileTest, LoadPlacesCellsIntoExistingRows) {
  LiveXYArrays.byNumber[4] = {{1, 2, 3}, {4}};
  // Starting at data 1, row 0 is left alone. Row 1 becomes {9}, not a merge of the old {4}, and
  // the fourth field of the next line pads row 2 to {0, 0, 0, 8}.
  EXPECT_EQ(ParseXYArrayCsvByNumber("h\n9,\n,,,8,\n7,\n", 4, 1, 100), 3);
  EXPECT_EQ(LiveXYArrays.byNumber[4], (XYArray{{1, 2, 3}, {9}, {0, 0, 0, 8}, {7}}));
}

TEST_F(XYFileTest, ImportReadsTheFileWithAndWithoutSignature) {
  // The header line is skipped whether or not the file starts with the byte order mark.
  const std::string a = Write("a.csv", "\xEF\xBB\xBF" "x\r\n10,20,\r\n30,\r\n");
  EXPECT_EQ(LoadXYArrayFileByNumber(a, 2, 0, 100), 2);
  EXPECT_EQ(LiveXYArrays.byNumber[2], (XYArray{{10, 20}, {30}}));
  const std::string b = Write("b.csv", "x\n-1,\n");
  EXPECT_EQ(LoadXYArrayFileByName(b, "b", 5, 100), 1);
  EXPECT_EQ(GetXYCellByName("b", 5, 0), -1);
}

// ---- Insertion, copy, sort, resize ----------------------------------------------------

TEST_F(XYTest, InsertRows) {
  // Inserting at row 5 of a three-row array returns false but still grows the array to six rows.
  LiveXYArrays.byNumber[1] = {{1}, {2}, {3}};
  EXPECT_FALSE(InsertXYRowsByNumber(1, 5, 2));
  EXPECT_EQ(GetXYArrayRowCountByNumber(1), 6);
  LiveXYArrays.byNumber[1] = {{1}, {2}, {3}};
  EXPECT_TRUE(InsertXYRowsByNumber(1, 1, 2));
  EXPECT_EQ(LiveXYArrays.byNumber[1], (XYArray{{1}, {}, {}, {2}, {3}}));
  // An INT_MAX count is capped, so the array ends at 10000 rows. A negative count fails, and a
  // negative position is also reported.
  EXPECT_TRUE(InsertXYRowsByNumber(1, 0, INT_MAX));
  EXPECT_EQ(GetXYArrayRowCountByNumber(1), 10000);
  EXPECT_FALSE(InsertXYRowsByNumber(1, 0, -3));
  ReportWatch watch;
  EXPECT_FALSE(InsertXYRowsByName("r", -1, 1));
  EXPECT_TRUE(watch.Reported());
}

TEST_F(XYTest, InsertCells) {
  LiveXYArrays.byName["c"] = {{1, 2}};
  // Inserting at cell 4 of a two-cell row pads it to five cells. A 20000-cell insert is capped at
  // 10000 cells, and position 10000 is refused with a report.
  EXPECT_TRUE(InsertXYCellsByName("c", 0, 4, 1));
  EXPECT_EQ(LiveXYArrays.byName["c"][0], (std::vector<int32_t>{1, 2, 0, 0, 0}));
  EXPECT_TRUE(InsertXYCellsByName("c", 0, 0, 20000));
  EXPECT_EQ(LiveXYArrays.byName["c"][0].size(), 10000u);
  ReportWatch watch;
  EXPECT_FALSE(InsertXYCellsByNumber(2, 0, 10000, 1));
  EXPECT_TRUE(watch.Reported());
  EXPECT_FALSE(InsertXYCellsByNumber(2, 0, 0, -1));
}

TEST_F(XYTest, CopyCell) {
  LiveXYArrays.byNumber[1] = {{4, 5, 6}};
  // The third argument is the cell written and the fourth the cell read. Reading cell 5 grows the
  // row to six zeros and writes 0 into cell 2, and the next call copies cell 0's 4 into cell 1.
  EXPECT_TRUE(CopyXYCellByNumber(1, 0, 2, 5));
  EXPECT_EQ(LiveXYArrays.byNumber[1][0], (std::vector<int32_t>{4, 5, 0, 0, 0, 0}));
  EXPECT_TRUE(CopyXYCellByNumber(1, 0, 1, 0));
  EXPECT_EQ(GetXYCellByNumber(1, 0, 1), 4);
  ReportWatch watch;
  // A negative or INT_MAX source is refused with a report and leaves the row at six cells.
  EXPECT_FALSE(CopyXYCellByNumber(1, 0, 1, -1));
  EXPECT_FALSE(CopyXYCellByName("n", 0, 1, INT_MAX));
  EXPECT_TRUE(watch.Reported());
  EXPECT_EQ(LiveXYArrays.byNumber[1][0].size(), 6u);
}

TEST_F(XYTest, RowLengthNeverCreates) {
  LiveXYArrays.byNumber[1] = {{4, 5, 6}};
  // Row length is 0 for rows past the end, for negative rows and for missing arrays, and asking
  // creates nothing.
  EXPECT_EQ(GetXYRowLengthByNumber(1, 0), 3);
  EXPECT_EQ(GetXYRowLengthByNumber(1, 1), 0);
  EXPECT_EQ(GetXYRowLengthByNumber(1, -1), 0);
  EXPECT_EQ(GetXYRowLengthByNumber(2, 0), 0);
  EXPECT_FALSE(XYArrayExistsByNumber(2));
}

TEST_F(XYTest, SortRowSegment) {
  LiveXYArrays.byName["s"] = {{9, 3, 1, 2}};
  // The first call sorts cells 1 through 3 ascending and leaves cell 0 alone. With order 1, a
  // segment end past the row grows it with zeros to six cells and sorts descending.
  SortXYRowSegmentByName(0, "s", 0, 3, 1);
  EXPECT_EQ(LiveXYArrays.byName["s"][0], (std::vector<int32_t>{9, 1, 2, 3}));
  SortXYRowSegmentByName(1, "s", 0, 6, 0);
  EXPECT_EQ(LiveXYArrays.byName["s"][0], (std::vector<int32_t>{9, 3, 2, 1, 0, 0}));
  SortXYRowSegmentByName(2, "s", 1, 2, 0);
  EXPECT_EQ(LiveXYArrays.byName["s"][1], (std::vector<int32_t>{0, 0}));
  // The INT_MAX segment end is capped, so row 0 of the new array 4 grows to 10000 cells.
  SortXYRowSegmentByNumber(0, 4, 0, INT_MAX, 9999);
  EXPECT_EQ(LiveXYArrays.byNumber[4][0].size(), 10000u);
}

TEST_F(XYTest, ResizeRows) {
  // Resizing creates the array, shrinking to 0 keeps it existing with no rows, and a negative size
  // gives 0 rows.
  ResizeXYRowsByName("z", 3);
  EXPECT_EQ(GetXYArrayRowCountByName("z"), 3);
  LiveXYArrays.byName["z"][0] = {1};
  ResizeXYRowsByName("z", 0);
  EXPECT_TRUE(XYArrayExistsByName("z"));
  EXPECT_EQ(GetXYArrayRowCountByName("z"), 0);
  ResizeXYRowsByNumber(1, -5);
  EXPECT_EQ(GetXYArrayRowCountByNumber(1), 0);
}

TEST_F(XYTest, SortRowsByColumn) {
  XYArray a = {{3}, {}, {1, 9}};
  // A missing column cell sorts as 0, so the empty row comes before {1, 9}. Rows with equal keys
  // keep their order, so {2, 1} stays before {2, 5}.
  SortXYRowsByColumnAscending(a.begin(), a.end(), 0);
  EXPECT_EQ(a, (XYArray{{}, {1, 9}, {3}}));
  XYArray b = {{2, 1}, {2, 5}, {1}};
  SortXYRowsByColumnAscending(b.begin(), b.end(), 0);
  EXPECT_EQ(b, (XYArray{{1}, {2, 1}, {2, 5}}));
  // Descending by column 1 orders the rows by the keys 5, 1 and 0, where the short row {1} has a
  // key of 0.
  SortXYRowsByColumnDescending(b.begin(), b.end(), 1);
  EXPECT_EQ(b, (XYArray{{2, 5}, {2, 1}, {1}}));
  XYArray c = {{5}, {-2}, {7}};
  SortXYRowsByColumnAscending(c.begin(), c.end(), -1);  // every key 0: order kept
  EXPECT_EQ(c, (XYArray{{5}, {-2}, {7}}));
  std::vector<int32_t> list = {3, -1, 2};
  SortIntList(list);
  EXPECT_EQ(list, (std::vector<int32_t>{-1, 2, 3}));
}

}  // namespace
