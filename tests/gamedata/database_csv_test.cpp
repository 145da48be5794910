/*
 * Tests the database CSV path: building CSV text from one type's entries, writing and reading
 * files inside the game folder, parsing cell by cell, growing a type on import, converting
 * code-page text, and sorting the variable database. The fixture makes a user database with type
 * T, whose field 0 is read as an int and field 1 as a string, and one entry holding 12, a string
 * with a quote, a quoted field name and the data name Hero. BuildCsvText and ParseCsv work on
 * text. ExportCsv, ImportCsv and ImportCsvGrowing add the file step, refuse paths that leave the
 * game folder and report through LastErrorText.
 */
#include <sys/stat.h>

#include <climits>

#include "gamedata/database_test_fixture.h"

using namespace dbtest;

namespace {

class DatabaseCsvTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // AddType's last argument is the entry count; the field kinds {1, 2} are read as an int and a
    // string in these tests.
    db_ = MakeDatabase(kUserDatabaseKind);
    AddType(db_, "T", {1, 2}, 1);
    db_.typeInfos[0].fieldNames = {"HP", "Na\"me"};
    db_.WriteInt(0, 0, 0, 12);
    db_.WriteString(0, 0, 1, "a\"b");
    db_.SetDataName(0, 0, "Hero");
  }
  Database db_;
};

TEST_F(DatabaseCsvTest, ExportDoublesQuotesFromVersion339On) {
  std::string text;
  // The last argument selects the quoting: from 339 on, a quote inside a cell is doubled, while at
  // 338 it is written as it is. Every row ends with a comma and CRLF, and the data name follows
  // the fields behind the <<!--DATANAME--!>> marker.
  db_.BuildCsvText(text, 0, 0, 1, 339);
  EXPECT_EQ(text,
            "\xEF\xBB\xBF\"HP\",\"Na\"\"me\",\r\n"
            "12,\"a\"\"b\",<<!--DATANAME--!>>Hero,\r\n");
  db_.BuildCsvText(text, 0, 0, 1, 338);
  EXPECT_EQ(text,
            "\xEF\xBB\xBF\"HP\",\"Na\"me\",\r\n"
            "12,\"a\"b\",<<!--DATANAME--!>>Hero,\r\n");
}

TEST_F(DatabaseCsvTest, ExportAndImportThroughFiles) {
  ASSERT_TRUE(db_.ExportCsv("Csv/Out/items.csv", 0, 0, 1, 339));
  EXPECT_EQ(ReadFile("Csv/Out/items.csv"),
            "\xEF\xBB\xBF\"HP\",\"Na\"\"me\",\r\n12,\"a\"\"b\",<<!--DATANAME--!>>Hero,\r\n");
  Database copy = MakeDatabase(kUserDatabaseKind);
  AddType(copy, "T", {1, 2}, 1);
  // ImportCsv returns the number of rows it read, here 1 out of a maximum of 10, and restores the
  // int, the quoted string and the data name.
  EXPECT_EQ(copy.ImportCsv("Csv/Out/items.csv", 0, 0, 10, true), 1);
  EXPECT_EQ(copy.ReadInt(0, 0, 0), 12);
  EXPECT_EQ(copy.ReadString(0, 0, 1), "a\"b");
  EXPECT_EQ(copy.typeInfos[0].dataNames[0], "Hero");

  // Folders may be separated the Windows way.
  ASSERT_TRUE(db_.ExportCsv("Csv\\Win\\items.csv", 0, 0, 1, 339));
  EXPECT_EQ(copy.ImportCsv("Csv\\Win\\items.csv", 0, 0, 10, true), 1);
  EXPECT_EQ(copy.ReadString(0, 0, 1), "a\"b");

  // A missing file imports 0 rows and reports the missing-file message with the path as given.
  EXPECT_EQ(copy.ImportCsv("Csv/none.csv", 0, 0, 10, true), 0);
  EXPECT_TRUE(Reported(MessageF(L"データファイル %s がありません", "Csv/none.csv")));
}

TEST_F(DatabaseCsvTest, ExportRefusesPathsOutsideTheGameFolderBeforeMakingAnything) {
  for (const char* path : {"../outside/x.csv", "Csv/../../x.csv", "/tmp/x.csv", "C:/x.csv"}) {
    // Each path either climbs out of the folder or is absolute. Each export fails, and afterwards
    // neither the outside folder nor the Csv folder exists.
    EXPECT_FALSE(db_.ExportCsv(path, 0, 0, 1, 339)) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "outside"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Csv"));
}

TEST_F(DatabaseCsvTest, ImportRefusesPathsOutsideTheGameFolder) {
  std::string text;
  db_.BuildCsvText(text, 0, 0, 1, 339);
  const std::filesystem::path outside = folder_.parent_path() / (folder_.filename().string() + "_outside.csv");
  {
    std::ofstream out(outside, std::ios::binary);
    out << text;
  }
  WriteFile("inside.csv", std::vector<uint8_t>(text.begin(), text.end()));
  const std::string outsideName = folder_.filename().string() + "_outside.csv";
  // The same CSV placed next to the folder is not read by its absolute path or by climbing out.
  // Each attempt leaves the entry at 0 and d0 and reports it as missing, while a path that climbs
  // but stays inside is read.
  for (const std::string& path : {outside.string(), "../" + outsideName, "Csv/../../" + outsideName}) {
    Database copy = MakeDatabase(kUserDatabaseKind);
    AddType(copy, "T", {1, 2}, 1);
    LastErrorText.clear();
    EXPECT_EQ(copy.ImportCsv(path, 0, 0, 10, true), 0) << path;
    EXPECT_EQ(copy.ReadInt(0, 0, 0), 0) << path;
    EXPECT_EQ(copy.typeInfos[0].dataNames[0], "d0") << path;
    EXPECT_TRUE(Reported(MessageF(L"データファイル %s がありません", path.c_str()))) << path;
  }
  Database copy = MakeDatabase(kUserDatabaseKind);
  AddType(copy, "T", {1, 2}, 1);
  EXPECT_EQ(copy.ImportCsv("./Csv/../inside.csv", 0, 0, 10, true), 1);
  EXPECT_EQ(copy.ReadInt(0, 0, 0), 12);
  std::filesystem::remove(outside);
}

TEST_F(DatabaseCsvTest, TypesNamedByTheirStringsWriteNoDataName) {
  // With dataIdMode 1 the row gets no data name cell after its fields.
  db_.types[0].dataIdMode = 1;
  std::string text;
  db_.BuildCsvText(text, 0, 0, 1, 400);
  EXPECT_EQ(text, "\xEF\xBB\xBF\"HP\",\"Na\"\"me\",\r\n12,\"a\"\"b\",\r\n");
}

TEST_F(DatabaseCsvTest, ImportRestoresValuesAndNames) {
  std::string text;
  db_.SetDataCount(0, 2);
  db_.WriteInt(0, 1, 0, -7);
  db_.WriteString(0, 1, 1, "line\r\nbreak, comma");
  db_.SetDataName(0, 1, "Second");
  db_.BuildCsvText(text, 0, 0, 2, 339);
  Database copy = MakeDatabase(kUserDatabaseKind);
  AddType(copy, "T", {1, 2}, 2);
  // Both flag values report the same 2 rows, and the values are checked after the call with true;
  // a string holding CRLF, a comma and a space survives inside quotes.
  EXPECT_EQ(copy.ParseCsv(text, 0, 0, 100, false), 2);
  EXPECT_EQ(copy.ParseCsv(text, 0, 0, 100, true), 2);
  EXPECT_EQ(copy.ReadInt(0, 0, 0), 12);
  EXPECT_EQ(copy.ReadString(0, 0, 1), "a\"b");
  EXPECT_EQ(copy.typeInfos[0].dataNames[0], "Hero");
  EXPECT_EQ(copy.ReadInt(0, 1, 0), -7);
  EXPECT_EQ(copy.ReadString(0, 1, 1), "line\r\nbreak, comma");
  EXPECT_EQ(copy.typeInfos[0].dataNames[1], "Second");
  EXPECT_EQ(DataTextIsUtf8, 1);
}

struct ParseCase {
  const char* name;
  std::string text;
  int maximum;
  int rows;
  std::vector<int> ints;          // expected integer values of entry 0 (fields 0 and 1)
  std::vector<std::string> texts; // expected string value of entry 0 (field 2)
};

TEST_F(DatabaseCsvTest, ParsingEdgeCases) {
  // Each text starts with a header line that is not stored, and each case checks entry 0 of a type
  // whose fields 0 and 1 are ints and field 2 a string. The cases show several rules. A line feed
  // inside quotes becomes CRLF and a tab there becomes a comma. Text after a closing quote is
  // dropped, and so are lone CRs. Ints skip leading spaces and trailing letters and saturate at
  // INT_MAX or INT_MIN. An unquoted last cell with no comma after it is not stored.
  const std::vector<ParseCase> cases = {
      {"header only", "\"a\",\"b\",\"c\",\r\n", 100, 0, {0, 0}, {""}},
      {"no line feed", "1,2,\"x\",", 100, 1, {0, 0}, {""}},
      {"line feed inside quotes", "h\n1,2,\"a\nb\",\n", 100, 1, {1, 2}, {"a\r\nb"}},
      {"tab inside quotes", "h\n1,2,\"a\tb\",\n", 100, 1, {1, 2}, {"a,b"}},
      {"tab separates", "h\n5\t6\t\"s\"\t\n", 100, 1, {5, 6}, {"s"}},
      {"quoted then text", "h\n1,2,\"ab\"cd,\n", 100, 1, {1, 2}, {"ab"}},
      {"carriage returns dropped", "h\r\n1\r,2,\"a\rb\",\r\n", 100, 1, {1, 2}, {"ab"}},
      {"signs and spaces", "h\n  -12x,+3,s,\n", 100, 1, {-12, 3}, {"s"}},
      {"overflow saturates", "h\n99999999999,-99999999999,x,\n", 100, 1, {INT_MAX, INT_MIN}, {"x"}},
      {"plain cell at the end is not stored", "h\n1,2,tail", 100, 1, {1, 2}, {""}},
      {"maximum", "h\n1,1,a,\n2,2,b,\n3,3,c,\n", 2, 2, {1, 1}, {"a"}},
      {"text code kept as one unit", "h\n1,2,\x01\x03\x05,x,\n", 100, 1, {1, 2}, {"\x01\x03\x05,x"}},
      {"text code cut at the end", std::string("h\n1,2,\"\x01\x7f", 9), 100, 1, {1, 2}, {""}},
      {"doubled quotes", "h\n1,2,\"\"\"a\"\"b\"\"\",\n", 100, 1, {1, 2}, {"\"a\"b\""}},
      {"quote inside a plain cell is dropped", "h\n1,2,ab\"c\"d,\n", 100, 1, {1, 2}, {"abcd"}},
      {"unclosed quote keeps nothing of its cell", "h\n1,2,\"never closed,\n3,4,x,\n", 100, 1, {1, 2}, {""}},
      {"unclosed quote after a full row", "h\n1,2,x,\n3,4,\"open", 100, 2, {1, 2}, {"x"}},
      {"stray escape byte is cell text", "h\n1,2,a\x01\xC3\xA9" "b,\n", 100, 1, {1, 2}, {"a\x01\xC3\xA9" "b"}},
      {"data name in a field's place leaves it empty", "h\n1,<<!--DATANAME--!>>N,x,\n", 100, 1, {1, 0}, {"x"}},
      {"blank line counts as a row", "h\n\n1,2,x,\n", 100, 2, {0, 0}, {""}},
  };
  // Each case gets a fresh database whose entry 0 is named unchanged, and each text is parsed
  // twice, once for each flag value, with the same row count expected both times.
  for (const ParseCase& c : cases) {
    Database db = MakeDatabase(kUserDatabaseKind);
    AddType(db, "T", {1, 1, 2}, 3);
    db.SetDataName(0, 0, "unchanged");
    EXPECT_EQ(db.ParseCsv(c.text, 0, 0, c.maximum, false), c.rows) << c.name;
    EXPECT_EQ(db.ParseCsv(c.text, 0, 0, c.maximum, true), c.rows) << c.name;
    EXPECT_EQ(db.ReadInt(0, 0, 0), c.ints[0]) << c.name;
    EXPECT_EQ(db.ReadInt(0, 0, 1), c.ints[1]) << c.name;
    EXPECT_EQ(db.ReadString(0, 0, 2), c.texts[0]) << c.name;
  }
}

// A folder, FIFO or device named as the file is found but never opened (a FIFO without a
// writer would block a read): its report says it is no regular file, not that it is missing.
TEST_F(DatabaseCsvTest, ImportOfSomethingOtherThanAFileSaysSo) {
  std::filesystem::create_directories(folder_ / "Csv" / "folder.csv");
  ASSERT_EQ(mkfifo((folder_ / "Csv" / "pipe.csv").c_str(), 0600), 0);
  const wchar_t* const kNotRegular = L"データファイル %s は通常のファイルではありません";
  struct Case {
    const char* path;
    const wchar_t* report;
  } cases[] = {{"Csv/folder.csv", kNotRegular},
               {"Csv/pipe.csv", kNotRegular},
               {"Csv/none.csv", L"データファイル %s がありません"}};
  for (const Case& c : cases) {
    LastErrorText.clear();
    Database copy = MakeDatabase(kUserDatabaseKind);
    AddType(copy, "T", {1, 2}, 1);
    // Both import functions return 0 for each case, and the report must be the one matching the
    // case, with the path filled in.
    EXPECT_EQ(copy.ImportCsv(c.path, 0, 0, 10, true), 0) << c.path;
    EXPECT_EQ(copy.ImportCsvGrowing(c.path, 0, 0, 10), 0) << c.path;
    EXPECT_TRUE(Reported(MessageF(c.report, c.path))) << c.path << ": " << LastErrorText;
  }
}

// The command's import reads the file once: the type grows to the entries the file supplies
// when the run reaches its end, and only then.
TEST_F(DatabaseCsvTest, GrowingImportGrowsOnlyWhenTheRunReachesTheEnd) {
  std::string text;
  db_.SetDataCount(0, 3);
  for (int d = 0; d < 3; ++d) db_.WriteInt(0, d, 0, 10 + d);
  db_.BuildCsvText(text, 0, 0, 3, 339);
  WriteFile("three.csv", std::vector<uint8_t>(text.begin(), text.end()));
  struct Case {
    int count, first, maximum;
    int supplied, countAfter;
    int lastValue;  // field 0 of entry countAfter - 1
  } cases[] = {
      {1, 0, 10, 3, 3, 12},   // grows from one entry to three
      {10, 0, 2, 2, 10, 0},   // short of the end: unchanged, entries 0 and 1 filled
      {2, 4, 10, 3, 7, 12},   // past the end: the gap is made too
      {10, 8, 10, 3, 11, 12}, // reaches the end: grows to 8 + 3
  };
  for (const Case& c : cases) {
    Database copy = MakeDatabase(kUserDatabaseKind);
    AddType(copy, "T", {1, 2}, c.count);
    // supplied counts the rows read, and entry first always receives the file's first value, 10.
    EXPECT_EQ(copy.ImportCsvGrowing("three.csv", 0, c.first, c.maximum), c.supplied) << c.first;
    EXPECT_EQ(copy.DataCount(0), c.countAfter) << c.first;
    EXPECT_EQ(copy.ReadInt(0, c.countAfter - 1, 0), c.lastValue) << c.first;
    EXPECT_EQ(copy.ReadInt(0, c.first, 0), 10) << c.first;
  }
}

TEST_F(DatabaseCsvTest, MaximumStopsBeforeTheThirdRow) {
  Database db = MakeDatabase(kUserDatabaseKind);
  AddType(db, "T", {1}, 3);
  // The header line is not counted, so a maximum of 2 fills entries 0 and 1 and leaves entry 2 at
  // 0.
  EXPECT_EQ(db.ParseCsv("h\n1,\n2,\n3,\n", 0, 0, 2, true), 2);
  EXPECT_EQ(db.ReadInt(0, 1, 0), 2);
  EXPECT_EQ(db.ReadInt(0, 2, 0), 0);
}

TEST_F(DatabaseCsvTest, TextInTheGameDataCodePageIsConverted) {
  Database db = MakeDatabase(kUserDatabaseKind);
  AddType(db, "T", {2}, 1);
  // "ア" in code page 932, not valid UTF-8.
  EXPECT_EQ(db.ParseCsv("h\n\"\x83\x41\",<<!--DATANAME--!>>\x83\x41,\n", 0, 0, 10, true), 1);
  // The bytes that are not valid UTF-8 switch DataTextIsUtf8 to 0, and both the string field and
  // the data name are stored converted to UTF-8.
  EXPECT_EQ(DataTextIsUtf8, 0);
  EXPECT_EQ(db.ReadString(0, 0, 0), "\xE3\x82\xA2");
  EXPECT_EQ(db.typeInfos[0].dataNames[0], "\xE3\x82\xA2");
}

TEST_F(DatabaseCsvTest, DataNameCell) {
  std::string name;
  EXPECT_TRUE(ParseDataNameCell("<<!--DATANAME--!>>abc", name));
  EXPECT_EQ(name, "abc");
  // The marker without its closing > is not taken as a data name.
  EXPECT_FALSE(ParseDataNameCell("<<!--DATANAME--!", name));
}

// A data name of megabytes standing in a text field's place names its entry whole, in UTF-8
// and in the code page alike, and the field it stood in is left empty without keeping the
// room the name took (a 60 MB name left 60 MB behind in an empty text).
TEST_F(DatabaseCsvTest, AHugeDataNameNamesItsEntryAndLeavesNoRoomBehind) {
  // 3 MiB of 'n' follow a first character of two or three bytes, so the name is far larger than
  // any normal cell.
  const std::string tail(size_t{3} << 20, 'n');
  // "ア" in UTF-8, and in code page 932 (the file is then not valid UTF-8).
  for (const char* first : {"\xE3\x82\xA2", "\x83\x41"}) {
    SCOPED_TRACE(first);
    const std::string text = "\"HP\",\"Name\",\r\n7,<<!--DATANAME--!>>" + std::string(first) + tail + ",\r\n";
    WriteFile("named.csv", std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(db_.ImportCsvGrowing("named.csv", 0, 0, 1), 1);
    EXPECT_EQ(db_.ReadInt(0, 0, 0), 7);
    EXPECT_TRUE(db_.typeInfos[0].dataNames[0] == "\xE3\x82\xA2" + tail);
    EXPECT_EQ(db_.ReadString(0, 0, 1), "");
    // The name stood where string field 1 would be. That field ends up empty, and a capacity under
    // 1024 bytes shows the name's buffer was not kept in it.
    EXPECT_LT(db_.types[0].rows[0].strings[0].capacity(), 1024u);
  }
}

TEST_F(DatabaseCsvTest, SortMovesWholeRowsAndLeavesNames) {
  AddType(VariableDatabase, "T", {1, 2}, 5);
  const int values[] = {3, 1, 4, 1, 5};
  for (int d = 0; d < 5; ++d) {
    VariableDatabase.WriteInt(0, d, 0, values[d]);
    // Each entry's text is v followed by its int, so a sorted row can be checked for staying
    // whole, while the data names stay d0 to d4.
    VariableDatabase.WriteString(0, d, 1, NumberedName("v", size_t(values[d])));
  }
  // A first argument of 1 sorts entries 0 to 4 by field 0 in descending order: 3,1,4,1,5 becomes
  // 5,4,3,1,1, each text moves with its int, and the names stay in place by position.
  SortVariableDatabaseData(1, 0, 0, 5, 0);
  const int sorted[] = {5, 4, 3, 1, 1};
  for (int d = 0; d < 5; ++d) {
    EXPECT_EQ(VariableDatabase.ReadInt(0, d, 0), sorted[d]);
    EXPECT_EQ(VariableDatabase.ReadString(0, d, 1), NumberedName("v", size_t(sorted[d])));
    EXPECT_EQ(VariableDatabase.typeInfos[0].dataNames[d], NumberedName("d", size_t(d)));
  }
  // A first argument of 0 with field 1 sorts the rows by text in ascending order, so v1 comes
  // first and v5 last.
  SortVariableDatabaseData(0, 0, 0, 5, 1);
  EXPECT_EQ(VariableDatabase.ReadString(0, 0, 1), "v1");
  EXPECT_EQ(VariableDatabase.ReadString(0, 4, 1), "v5");

  // A range past the end grows the type first.
  SortVariableDatabaseData(0, 0, 3, 4, 0);
  // A start of 3 and a count of 4 reach entry 6, so the type grows from 5 entries to 7.
  EXPECT_EQ(VariableDatabase.DataCount(0), 7);

  // Field 2 does not exist in T and type 4 does not exist in the database, so each call reports
  // its own error.
  SortVariableDatabaseData(0, 0, 0, 5, 2);
  EXPECT_TRUE(Reported(M(L"エラー：存在しない項目番号を読みに行っています")));
  SortVariableDatabaseData(0, 4, 0, 5, 0);
  EXPECT_TRUE(Reported(MessageF(L"【%s】エラー：存在しないタイプ番号 %d を読みに行っています", M(L"可変DB").c_str(), 4)));
}

}  // namespace
