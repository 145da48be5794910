// The database command (250) in its general form and its speed-up form, with the CSV
// (251) and rows (252) commands: the cases as tables, the reports as their full texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/debug_text.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/processing_location.h"
#include "interpreter/command_families.h"
#include "messages/message_table.h"
#include "script_fixture.h"

namespace {

using testsupport::Var;

constexpr int kVariableDb = 0;
constexpr int kSystemDb = 1;
constexpr int kUserDb = 2;
constexpr int32_t kTypeName = 1 << 16;
constexpr int32_t kDataName = 1 << 17;
constexpr int32_t kFieldName = 1 << 18;
constexpr int32_t kText0 = 3000000;  // string variables 0 and up
constexpr int32_t kItems = 3;        // the variable database's item type

// Argument 4 of the database commands.
constexpr int32_t Flags(int kind, int op, int selector, int mode, int32_t extra = 0) {
  // Packs argument 4: kind in bits 0 to 3, op in bits 4 to 7, selector in bits 8 to 11, mode in
  // bits 12 to 15, with `extra` ORed over them. For example, Flags(0, 3, kSystemDb, 1) is 48 + 256
  // + 4096 = 4400. In the tests, mode 0 writes and mode 1 reads. The CSV and rows commands put
  // their direction or operation in bits 12 and up, and the sort order in bits 20 and up.
  return extra | kind | (op << 4) | (selector << 8) | (mode << 12);
}
// Variable number that names a database cell: base + type × 1,000,000 + data × 100 + field. For
// example, Cell(kVariableBase, 3, 1, 0) is 1,100,000,000 + 3,000,000 + 100 = 1103000100, the
// number that ValueWatchLinesInTestPlay looks for in the debug text.
constexpr int32_t Cell(int64_t base, int t, int d, int f) { return static_cast<int32_t>(base + t * 1000000LL + d * 100 + f); }
constexpr int64_t kVariableBase = 1100000000;

// Builds a command whose args[0] is the command code (250, 251, 252 or kEndOfListCode). The
// strings carry string argument 0 and, at indices 1 to 3, the type, data and field names.
EventCommand Cmd(IntList args, StringList strings = {}) {
  EventCommand c;
  c.args = std::move(args);
  c.strings = std::move(strings);
  return c;
}

class DatabaseCommandTest : public ScriptTest {
 protected:
  // Registers the database commands before Populate, so every test starts from the same three
  // databases and the same name index.
  void SetUp() override {
    ScriptTest::SetUp();
    savedLanguage_ = SystemLanguage;
    SystemLanguage = 0;  // the reports are compared in the message table's own texts
    RegisterDatabaseCommands();
    Populate();
  }
  void Populate() {
    // Variable database type 3 "道具": fields 価格 (number), 説明 (text), 強さ, 重さ,
    // 段\d[1] (numbers); entries 木の剣, 鉄の剣, 盾. Type 4 takes its data names from its
    // first text field.
    VariableDatabase.SetTypeCount(0);
    VariableDatabase.SetTypeCount(5);
    Shape(VariableDatabase, kItems, "道具", {1, 2, 1, 1, 1}, {"価格", "説明", "強さ", "重さ", "段\\d[1]"},
          {"木の剣", "鉄の剣", "盾"});
    // Defaults are kept per field index. Initialise and inserted rows are expected to take 100 for
    // field 0 and 2 for field 3, and the last test reads the 2 back from an entry that a write
    // created.
    VariableDatabase.typeInfos[kItems].fieldDefaults = {100, 0, 1, 2, 3};
    Shape(VariableDatabase, 4, "名簿", {2, 1}, {"名前", "点"}, {"", ""});
    VariableDatabase.types[4].dataIdMode = 1;
    VariableDatabase.WriteString(4, 0, 0, "太郎");
    VariableDatabase.WriteString(4, 1, 0, "花子");
    // Per-type entry counts that a whole-type initialise returns to, for example 3 for type 3.
    // Type 7 has no count here, and Initialise expects a report for it.
    LoadedVariableDataCounts = {1, 1, 1, 3, 2};
    SystemDatabase.SetTypeCount(0);
    SystemDatabase.SetTypeCount(5);
    // Both system types hold 25 entries, yet Counts expects 15 as the data count of type 2 and 25
    // as that of type 4.
    Shape(SystemDatabase, 2, "系2", {1}, {"値"}, std::vector<std::string>(25));
    Shape(SystemDatabase, 4, "系4", {1}, {"値"}, std::vector<std::string>(25));
    UserDatabase.SetTypeCount(0);
    UserDatabase.SetTypeCount(2);
    Shape(UserDatabase, 1, "武器", {1, 2}, {"価格", "名前"}, {"木の剣"});
    UserDatabase.WriteInt(1, 0, 0, 120);
    // Runs after every type, data and field name is in place, because the by-name lookups in the
    // tests must find them.
    BuildDatabaseNameIndex();
    // The same byte that SetConvert changes. CellReadsWithAndWithoutConversion shows that it
    // decides whether a read of the other kind converts quietly or reports.
    GameBasicSettings.bytes[37] = -1;
    GameBasicSettings.BindFields();
  }

  void TearDown() override {
    SystemLanguage = savedLanguage_;
    ScriptTest::TearDown();
  }
  int savedLanguage_ = 0;

  // Gives type t one field per entry of `kinds` (1 a number, 2 a text, going by the comment
  // above), names the type and its fields, and sets the entry count to the number of data names.
  static void Shape(Database& db, int t, const std::string& name, const ByteList& kinds,
                    const std::vector<std::string>& fields, const std::vector<std::string>& data) {
    db.AppendFields(t, kinds, static_cast<int>(kinds.size()), IntList(kinds.size(), 0));
    db.typeInfos[t].typeName = name;
    db.typeInfos[t].fieldNames = fields;
    db.SetDataCount(t, static_cast<int>(data.size()));
    db.typeInfos[t].dataNames = data;
  }
  static void SetConvert(int v) {
    GameBasicSettings.bytes[37] = static_cast<int8_t>(v);
    GameBasicSettings.BindFields();
  }
  // Each run ends with the end-of-list command, so callers pass only the commands under test.
  void Run(std::vector<EventCommand> list) {
    list.push_back(Cmd({kEndOfListCode}));
    RunGeneral(list);
  }
  void RunOne(const EventCommand& c) { Run({c}); }
  // The one report made so far must begin with `text`.
  void ExpectOneReport(const std::string& text) {
    // The report is matched with find, so `text` may sit anywhere in it. On a mismatch the whole
    // report is printed.
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u) << text;
    EXPECT_NE(reports[0].find(text), std::string::npos) << reports[0];
  }
  static int Item(int d, int f) { return VariableDatabase.ReadInt(kItems, d, f); }
};

TEST_F(DatabaseCommandTest, Operators) {
  struct Case {
    int op;
    int32_t current, value, result;
  };
  // Op 4 by zero keeps the current value, and op 5 by zero gives 0. Negative operands truncate
  // toward zero, so -7 by 2 gives -3 and -1. Ops 6, 7 and 8 give 7, 5 and 7 here. Adding 1 to
  // INT32_MAX wraps to INT32_MIN.
  const Case cases[] = {{0, 7, 3, 3},  {1, 7, 5, 12},  {2, 7, 5, 2},  {3, 7, 5, 35},  {4, 7, 0, 7},
                        {4, -7, 2, -3}, {5, 7, 0, 0}, {5, -7, 2, -1}, {6, 7, 5, 7}, {7, 7, 5, 5},
                        {8, 7, 5, 7},  {1, 2147483647, 1, INT32_MIN}};
  for (const Case& k : cases) {
    *VariableDatabase.IntCell(kItems, 0, 2) = k.current;
    Put(Var(0), k.value);
    // Write form: the cell holds `current` and variable 0 supplies `value`.
    RunOne(Cmd({250, kItems, 0, 2, Flags(0, k.op, kVariableDb, 0), Var(0)}));
    EXPECT_EQ(Item(0, 2), k.result) << "op " << k.op;
    // The read stores through the same operators.
    *VariableDatabase.IntCell(kItems, 0, 2) = k.value;
    Put(Var(1), k.current);
    // Read form with the roles swapped: the cell supplies `value` and the variable holds
    // `current`, so one table checks both directions.
    RunOne(Cmd({250, kItems, 0, 2, Flags(0, k.op, kVariableDb, 1), Var(1)}));
    EXPECT_EQ(Get(Var(1)), k.result) << "read op " << k.op;
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(DatabaseCommandTest, WritesOfTheOtherKindByVersion) {
  struct Case {
    int version;
    int field;  // 0 a number cell, 1 a text cell
    int kind, op;
    int32_t argument;
    std::string text;  // string argument 0, or the string variable's text
    int32_t number;    // expected number cell
    std::string stored;  // expected text cell
    std::string report;
  };
  // From 340 on, text written to a number cell converts its leading number: "12ab" gives 12,
  // "ab12" gives 0, and " -8x" gives -8. A number written to a text cell is appended as digits
  // with op 1, while op 2 leaves the text as it was. At 339, most mismatched kinds report with
  // their own error number and change nothing, but appending a string variable to a text cell
  // still works.
  const Case cases[] = {
      {340, 0, 2, 0, 0, "12ab", 12, "", ""},
      {340, 0, 2, 0, 0, "ab12", 0, "", ""},
      {340, 0, 0, 1, kText0, " -8x", 42, "", ""},  // 50 - 8 from a string variable
      {340, 1, 0, 1, 30, "", 50, "古い30", ""},
      {340, 1, 0, 2, 30, "", 50, "古い", ""},
      {340, 1, 2, 0, 0, "新", 50, "新", ""},
      {339, 0, 2, 0, 0, "12ab", 50, "古い", "DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"},
      {339, 0, 0, 0, kText0, "12", 50, "古い", "DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"},
      {339, 1, 0, 0, 30, "", 50, "古い", "DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"},
      {339, 1, 0, 1, kText0, "と新", 50, "古いと新", ""},
      {339, 0, 0, 1, 30, "", 80, "古い", ""},
  };
  for (const Case& k : cases) {
    // The recorded reports and the error log are both cleared, so each case is judged by its own
    // reports only.
    testsupport::RecordedReports().clear();
    std::filesystem::remove(ErrorLogPath());
    GameDataVersion = k.version;
    VariableDatabase.WriteInt(kItems, 1, 0, 50);
    VariableDatabase.WriteString(kItems, 1, 1, "古い");
    // Kind 0 with argument kText0 reads string variable 0. Kind 2 reads string argument 0, which
    // receives the same text.
    PutText(kText0, k.text);
    RunOne(Cmd({250, kItems, 1, k.field, Flags(k.kind, k.op, kVariableDb, 0), k.argument}, {k.text}));
    EXPECT_EQ(Item(1, 0), k.number) << k.version << " " << k.text;
    // The text cell must change only when field 1 was written. Otherwise it must still hold its
    // old text.
    EXPECT_EQ(VariableDatabase.ReadString(kItems, 1, 1), k.field == 1 ? k.stored : "古い") << k.version << k.text;
    if (k.report.empty()) {
      EXPECT_TRUE(Reports().empty()) << k.text;
    } else {
      ExpectOneReport(k.report + " > 可変DB [ タイプ:3　データ:1　項目:" + std::to_string(k.field) + " ]");
    }
  }
}

TEST_F(DatabaseCommandTest, NamesAndNumbers) {
  // Index 0 is left empty. Indices 1, 2 and 3 hold the type, data and field names used when the
  // name flags are set.
  const StringList byName = {"", "道具", "鉄の剣", "重さ"};
  struct Case {
    const char* what;
    int version;
    IntList args;
    StringList strings;
    int32_t expected;
  };
  // With the later arguments at -3, a read into a number variable gives the number the name
  // resolved to: type 3, data 1 or field 3. From 340 on, a missing name stores -1. When only three
  // strings are given, the flag is ignored and the numbers 3, 1, 3 read the cell directly.
  const Case cases[] = {
      {"type by name", 350, {250, 0, -3, -3, Flags(0, 0, kVariableDb, 1, kTypeName), Var(0)}, byName, 3},
      {"type missing at 340", 340, {250, 0, -3, -3, Flags(0, 0, kVariableDb, 1, kTypeName), Var(0)},
       {"", "無い", "", ""}, -1},
      {"data by name", 350, {250, 0, 0, -3, Flags(0, 0, kVariableDb, 1, kTypeName | kDataName), Var(0)}, byName, 1},
      {"data missing", 350, {250, 3, 0, -3, Flags(0, 0, kVariableDb, 1, kDataName), Var(0)}, {"", "", "無い", ""}, -1},
      {"field by name", 350, {250, 3, -3, 0, Flags(0, 0, kVariableDb, 1, kFieldName), Var(0)}, byName, 3},
      {"cell by three names", 350, {250, 0, 0, 0, Flags(0, 0, kVariableDb, 1, kTypeName | kDataName | kFieldName), Var(0)},
       byName, 2},
      {"three strings ignore the flag", 350, {250, 3, 1, 3, Flags(0, 0, kVariableDb, 1, kTypeName), Var(0)},
       {"", "無い", ""}, 2},
      {"user cell by names", 350, {250, 0, 0, 0, Flags(0, 0, kUserDb, 1, kTypeName | kDataName | kFieldName), Var(0)},
       {"", "武器", "木の剣", "価格"}, 120},
  };
  // Entry 1, field 3 is the cell that the three-name lookup and the three-string case must both
  // reach, so it gets a value other than its default.
  VariableDatabase.WriteInt(kItems, 1, 3, 2);
  for (const Case& k : cases) {
    GameDataVersion = k.version;
    Put(Var(0), 77);
    RunOne(Cmd(k.args, k.strings));
    EXPECT_EQ(Get(Var(0)), k.expected) << k.what;
  }
  EXPECT_TRUE(Reports().empty());
  // Before 340 a missing name reports and stores nothing.
  GameDataVersion = 339;
  Put(Var(0), 77);
  RunOne(Cmd({250, 0, -3, -3, Flags(0, 0, kVariableDb, 1, kTypeName), Var(0)}, {"", "無い", "", ""}));
  EXPECT_EQ(Get(Var(0)), 77);
  ExpectOneReport("【DB操作】 以下のタイプ名は存在しません");
}

TEST_F(DatabaseCommandTest, NameReportsAndReadsOfNames) {
  // A data name not found for a write, also from 340 on.
  RunOne(Cmd({250, 3, 0, 0, Flags(0, 0, kVariableDb, 0, kDataName), 5}, {"", "", "無い", ""}));
  ExpectOneReport("【DB操作】 タイプ3  には以下のデータ名は存在しません");
  std::filesystem::remove(ErrorLogPath());
  RunOne(Cmd({250, 3, 1, 0, Flags(0, 0, kVariableDb, 0, kFieldName), 5}, {"", "", "", "無い"}));
  ExpectOneReport("【DB操作】 タイプ3 データ1 には以下の項目名は存在しません > 可変DB [ タイプ:3　データ:1 ]");
  // Names into string targets; numbering codes in a field name.
  PutText(kText0, "前:");
  // Into a string target, the same -3 positions give the names: op 1 appends, so "前:" becomes
  // "前:道具", and op 0 replaces.
  RunOne(Cmd({250, 3, -3, -3, Flags(0, 1, kVariableDb, 1), kText0}));
  EXPECT_EQ(Text(kText0), "前:道具");
  RunOne(Cmd({250, 3, 2, -3, Flags(0, 0, kVariableDb, 1), kText0}));
  EXPECT_EQ(Text(kText0), "盾");
  // The field name's code is replaced by its number plus the field number, so \d[1] at field 4
  // gives 段5. An unclosed code gives 段12.
  RunOne(Cmd({250, 3, -3, 4, Flags(0, 0, kVariableDb, 1), kText0}));
  EXPECT_EQ(Text(kText0), "段5");
  VariableDatabase.typeInfos[kItems].fieldNames[4] = "段\\d[12";
  RunOne(Cmd({250, 3, -3, 4, Flags(0, 0, kVariableDb, 1), kText0}));
  EXPECT_EQ(Text(kText0), "段12");
  VariableDatabase.typeInfos[kItems].fieldNames[4] = "\\d[-1]と\\d[2000000000]";
  RunOne(Cmd({250, 3, -3, 4, Flags(0, 0, kVariableDb, 1), kText0}));
  // -1 + 4 gives 3, and 2,000,000,000 + 4 prints as 2000000004 even though it exceeds INT32_MAX.
  EXPECT_EQ(Text(kText0), "3と2000000004");
}

TEST_F(DatabaseCommandTest, AnEntryNamedByItsTextIsFoundOnceWritten) {
  // Type 4 names its entries from text field 0. Writing 次郎 there for entry 1 must make a later
  // lookup by that name return 1 at version 356.
  GameDataVersion = 356;
  PutText(kText0 + 1, "次郎");
  RunOne(Cmd({250, 4, 1, 0, Flags(0, 0, kVariableDb, 0), kText0 + 1}));
  RunOne(Cmd({250, 4, 0, -3, Flags(0, 0, kVariableDb, 1, kDataName), Var(0)}, {"", "", "次郎", ""}));
  EXPECT_EQ(Get(Var(0)), 1);
}

TEST_F(DatabaseCommandTest, Counts) {
  struct Case {
    int selector;
    int32_t type, a2, a3, expected;
  };
  // Data -1 with field 0 asks for the entry count: 15, 25 and 3 here. Field -1 with data 0, or
  // with data -1, asks for the field count, 5. The field count of a missing user type gives 0 with
  // no report.
  const Case cases[] = {{kSystemDb, 2, -1, 0, 15}, {kSystemDb, 4, -1, 0, 25}, {kVariableDb, 3, -1, 0, 3},
                        {kVariableDb, 3, 0, -1, 5}, {kVariableDb, 3, -1, -1, 5}, {kUserDb, 9, 0, -1, 0}};
  for (const Case& k : cases) {
    Put(Var(0), 77);
    RunOne(Cmd({250, k.type, k.a2, k.a3, Flags(0, 0, k.selector, 1), Var(0)}));
    EXPECT_EQ(Get(Var(0)), k.expected) << k.type;
  }
  EXPECT_TRUE(Reports().empty());
  const char* details[] = {"可変DB タイプ9", "ｼｽﾃﾑDB タイプ9", "ユーザDB タイプ9"};
  const char* names[] = {"可変DB", "システムDB", "ユーザDB"};
  // The entry count of type 9, which is missing in every database, must report and leave the
  // variable at 77. The detail line and the suffix spell each database's name differently.
  for (int s = 0; s < 3; ++s) {
    std::filesystem::remove(ErrorLogPath());
    Put(Var(0), 77);
    RunOne(Cmd({250, 9, -1, 0, Flags(0, 0, s, 1), Var(0)}));
    EXPECT_EQ(Get(Var(0)), 77);
    ExpectOneReport(std::string("DB読込 ERROR：読み込もうとしたタイプ番号が存在しません  > ") + names[s] +
                    " [ タイプ:9　データ:-1　項目:0 ]");
    EXPECT_NE(Reports()[0].find(details[s]), std::string::npos);
  }
}

TEST_F(DatabaseCommandTest, CellReadsWithAndWithoutConversion) {
  VariableDatabase.WriteString(kItems, 0, 1, "42本");
  VariableDatabase.WriteInt(kItems, 0, 0, 5);
  const int32_t textCell = Cell(kVariableBase, 3, 0, 1);
  const int32_t numberCell = Cell(kVariableBase, 3, 0, 0);
  // With the setting at 1, the text "42本" read by op 1 into a variable holding 8 gives 50, and the
  // number 5 appended to "x" gives "x5", all without a report.
  SetConvert(1);
  Put(Var(0), 8);
  RunOne(Cmd({250, 3, 0, 1, Flags(0, 1, kVariableDb, 1), Var(0)}));
  EXPECT_EQ(Get(Var(0)), 50);
  PutText(kText0, "x");
  RunOne(Cmd({250, 3, 0, 0, Flags(0, 1, kVariableDb, 1), kText0}));
  EXPECT_EQ(Text(kText0), "x5");
  EXPECT_TRUE(Reports().empty());
  SetConvert(0);
  // With the setting at 0, the same read leaves the variable at 50 and reports error 7 with the
  // cell and variable numbers. The number read into a string then leaves "x5" and reports error 6.
  RunOne(Cmd({250, 3, 0, 1, Flags(0, 1, kVariableDb, 1), Var(0)}));
  EXPECT_EQ(Get(Var(0)), 50);
  ExpectOneReport("DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (" + std::to_string(textCell) + "を" +
                  std::to_string(Var(0)) + "に) > 可変DB [ タイプ:3　データ:0　項目:1 ]");
  std::filesystem::remove(ErrorLogPath());
  RunOne(Cmd({250, 3, 0, 0, Flags(0, 0, kVariableDb, 1), kText0}));
  EXPECT_EQ(Text(kText0), "x5");
  ExpectOneReport("DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました > 可変DB [ タイプ:3　データ:0　項目:0 ]");
  EXPECT_NE(Reports()[0].find("代入先 " + std::to_string(kText0) + " 代入元 " + std::to_string(numberCell)),
            std::string::npos);
}

TEST_F(DatabaseCommandTest, NegativeNumbersAndBounds) {
  struct Case {
    const char* what;
    IntList args;
    std::vector<std::string> reports;
  };
  // Negative numbers each get their own report, so type -1 with data -1 gives two. The allowed
  // ranges are type 0 to 99, data 0 to 9999 and field 0 to 99, and selectors 3 and 15 are refused.
  // No case may store to variable 0 or change the items type.
  const Case cases[] = {
      {"write t -1 d -1", {250, -1, -1, 0, Flags(0, 0, kVariableDb, 0), 5},
       {"DB操作：タイプ番号がマイナスです！ > 可変DB [ タイプ:-1　データ:-1　項目:0 ]",
        "DB操作：データ番号がマイナスです！ => データ -1 > 可変DB [ タイプ:-1　データ:-1　項目:0 ]"}},
      {"write f -1", {250, 3, 0, -5, Flags(0, 0, kVariableDb, 0), 5},
       {"DB操作：項目番号がマイナスです！ => -5 > 可変DB [ タイプ:3　データ:0　項目:-5 ]"}},
      {"read t -1 f -1", {250, -1, 2, -4, Flags(0, 0, kVariableDb, 1), Var(0)},
       {"DB操作：タイプ番号がマイナスです！ > 可変DB", "DB操作：項目番号がマイナスです！ => -4 > 可変DB"}},
      {"user type 100", {250, 100, 0, 0, Flags(0, 0, kUserDb, 0), 5},
       {"DB操作：番号が範囲外です（タイプ0～99、データ0～9999、項目0～99） > ユーザDB [ タイプ:100　データ:0　項目:0 ]"}},
      {"field 100", {250, 3, 0, 100, Flags(0, 0, kVariableDb, 0), 5}, {"DB操作：番号が範囲外です"}},
      {"data 10000", {250, 3, 10000, 0, Flags(0, 0, kVariableDb, 0), 5}, {"DB操作：番号が範囲外です"}},
      {"selector 3", {250, 3, 0, 0, Flags(0, 0, 3, 0), 5},
       {"DB操作：データベース指定がおかしいです >  [ タイプ:3　データ:0　項目:0 ]"}},
      {"selector 15 read", {250, 3, 0, 0, Flags(0, 0, 15, 1), Var(0)}, {"DB操作：データベース指定がおかしいです"}},
  };
  const Database before = VariableDatabase;
  for (const Case& k : cases) {
    std::filesystem::remove(ErrorLogPath());
    Put(Var(0), 77);
    RunOne(Cmd(k.args));
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), k.reports.size()) << k.what;
    for (size_t i = 0; i < reports.size(); ++i)
      EXPECT_NE(reports[i].find(k.reports[i]), std::string::npos) << k.what << "\n" << reports[i];
    EXPECT_EQ(Get(Var(0)), 77) << k.what;
    EXPECT_EQ(VariableDatabase.DataCount(kItems), 3) << k.what;
    EXPECT_EQ(Item(1, 0), 0) << k.what;  // field 100 of entry 0 would be entry 1's field 0
  }
  // A negative type must not spill into type 0's rows.
  EXPECT_EQ(VariableDatabase.types[0].rows.size(), before.types[0].rows.size());
  // A data number of 2,000,000,000 from a variable allocates nothing in any form.
  Put(Var(1), 2000000000);
  const EventCommand write = Cmd({250, 3, Var(1), 0, Flags(0, 0, kVariableDb, 0), 5});
  RunOne(write);
  // Runs the same write again as a common event through the speed-up pass. The check below shows
  // the pass replaced code 250 with 250100, so the fast form is tested too.
  RunPrecompiled({write, Cmd({kEndOfListCode})});
  EXPECT_EQ(GameCommonEvents.events[7].commands[0].args[0], 250100);
  // The CSV command with the same huge data number must not grow the type either.
  RunOne(Cmd({251, 3, Var(1), 0, Flags(0, 0, kVariableDb, 0), 5}, {"big.csv"}));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 3);
}

TEST_F(DatabaseCommandTest, Initialise) {
  VariableDatabase.SetDataCount(kItems, 7);
  VariableDatabase.WriteInt(kItems, 1, 0, 999);
  // Field -2 resets one entry to the field defaults and keeps the entry count, 7.
  RunOne(Cmd({250, kItems, 1, -2, Flags(0, 0, kVariableDb, 0), 0}));
  EXPECT_EQ(Item(1, 0), 100);
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 7);
  VariableDatabase.WriteInt(kItems, 2, 3, 999);
  // Whole type, whatever the selector names.
  RunOne(Cmd({250, kItems, -2, 0, Flags(0, 0, kUserDb, 0), 0}));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 3);
  EXPECT_EQ(Item(2, 3), 2);
  EXPECT_EQ(UserDatabase.ReadInt(1, 0, 0), 120);
  EXPECT_TRUE(Reports().empty());
  // A type without a loaded count reports and reads nothing beyond the list.
  VariableDatabase.SetTypeCount(8);
  RunOne(Cmd({250, 7, -2, 0, Flags(0, 0, kVariableDb, 0), 0}));
  ExpectOneReport("DB読込 ERROR：読み込もうとしたタイプ番号が存在しません ");
  EXPECT_NE(Reports()[0].find("可変DB タイプ7"), std::string::npos);
}

// Watch lines are expected only while both test play and the debug window are on. Both are
// switched off again at the end so later tests are unaffected.
TEST_F(DatabaseCommandTest, ValueWatchLinesInTestPlay) {
  TestPlayFlag = 1;
  DebugWindowOpen = 1;
  DebugText.clear();
  ValWatchList[Cell(kVariableBase, kItems, 1, 0)] = 1;
  ValWatchList[Cell(kVariableBase, kItems, 4, 0)] = 1;
  VariableDatabase.WriteInt(kItems, 1, 0, 9);
  RunOne(Cmd({250, kItems, 1, -2, Flags(0, 0, kVariableDb, 0), 0}));  // entry 1 to its defaults
  // Two new entries at 0: entry 1 is watched, entry 4 (past the old end) too.
  RunOne(Cmd({252, kItems, 0, 0, Flags(0, 0, kVariableDb, 0, 0), 2}));
  const std::string watched = WideToUtf8(DebugText.c_str());
  EXPECT_NE(watched.find("1103000100 = 100"), std::string::npos) << watched;
  EXPECT_NE(watched.find("1103000400 = 0"), std::string::npos) << watched;
  ValWatchList.clear();
  DebugWindowOpen = 0;
  TestPlayFlag = 0;
}

TEST_F(DatabaseCommandTest, CsvCommand) {
  auto csv = [](int t, int d, int32_t n, int dir, const std::string& file, int selector = kVariableDb) {
    // Direction 1 exports and 0 imports. Argument 5 is the row count, and string argument 0 is the
    // file under the game folder.
    return Cmd({251, t, d, 0, Flags(0, 0, selector, 0, dir << 12), n}, {file});
  };
  VariableDatabase.SetDataCount(kItems, 30);
  for (int d = 0; d < 30; ++d) VariableDatabase.WriteInt(kItems, d, 0, 1000 + d);
  const Database original = VariableDatabase;
  RunOne(csv(kItems, 0, 30, 1, "csv/all.csv"));
  // Exporting 100 from entry 15 of 30 entries writes only entries 15 to 29.
  RunOne(csv(kItems, 15, 100, 1, "csv/tail.csv"));
  // Round trip: the type comes back equal.
  for (int d = 0; d < 30; ++d) VariableDatabase.WriteInt(kItems, d, 0, 0);
  RunOne(csv(kItems, 0, 30, 0, "csv/all.csv"));
  EXPECT_EQ(VariableDatabase.types[kItems].rows.size(), 30u);
  for (int d = 0; d < 30; ++d) EXPECT_EQ(Item(d, 0), 1000 + d);
  // Entries 15 to 19 of a 20-entry type.
  VariableDatabase.SetDataCount(kItems, 20);
  RunOne(csv(kItems, 15, 100, 1, "csv/tail.csv"));
  VariableDatabase.SetDataCount(kItems, 0);
  // Importing into an empty type creates as many entries as the file has rows, 5 here, ending with
  // 1019.
  RunOne(csv(kItems, 0, 100, 0, "csv/tail.csv"));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 5);
  EXPECT_EQ(Item(4, 0), 1019);
  // 50 from data 10 into a 20-entry type from a 30-row file: 40 entries.
  VariableDatabase.SetDataCount(kItems, 20);
  // Entries 10 to 39 come from the 30 rows. The count grows from 20 to 40, and the last entry gets
  // row 29, which is 1029.
  RunOne(csv(kItems, 10, 50, 0, "csv/all.csv"));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 40);
  EXPECT_EQ(Item(39, 0), 1029);
  // 5 from data 0 leaves the count.
  RunOne(csv(kItems, 0, 5, 0, "csv/all.csv"));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 40);
  EXPECT_TRUE(Reports().empty());
  // An import near the last entry reads only what fits.
  RunOne(csv(kItems, 9990, 30, 0, "csv/all.csv"));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 10000);
  EXPECT_EQ(Item(9999, 0), 1009);
  // Refused names and the selector.
  const std::string pathReport = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
  struct Refused {
    EventCommand c;
    std::string report;
  };
  // Paths that climb out with ".." or name a drive are refused, as are selector 3 and a negative
  // type, each with one report.
  const Refused refused[] = {{csv(kItems, 0, 5, 1, "../out.csv"), pathReport},
                             {csv(kItems, 0, 5, 1, "C:out.csv"), pathReport},
                             {csv(kItems, 0, 5, 1, "x.csv", 3), "DB操作：CSV読み書き　データベース指定がおかしいです"},
                             {csv(-1, 0, 5, 1, "x.csv"), "DB操作：タイプ番号がマイナスです！"}};
  for (const Refused& r : refused) {
    std::filesystem::remove(ErrorLogPath());
    RunOne(r.c);
    ExpectOneReport(r.report);
  }
  // None of the refused exports may have created x.csv.
  EXPECT_FALSE(std::filesystem::exists(GameFolder + "x.csv"));
  // A count of -1 does nothing.
  std::filesystem::remove(ErrorLogPath());
  Put(Var(2), -1);
  // The count comes from a variable holding -1. The export must then neither create the file nor
  // report.
  RunOne(Cmd({251, kItems, 0, 0, Flags(0, 0, kVariableDb, 0, 1 << 12), Var(2)}, {"none.csv"}));
  EXPECT_FALSE(std::filesystem::exists(GameFolder + "none.csv"));
  EXPECT_TRUE(Reports().empty());
  (void)original;
}

TEST_F(DatabaseCommandTest, AFailedExportKeepsTheOldFile) {
  // A name so long that no temporary file fits beside it.
  const std::string keep = std::string(246, 'k') + ".csv";
  {
    std::ofstream old(GameFolder + keep, std::ios::binary);
    old << "old";
  }
  RunOne(Cmd({251, kItems, 0, 0, Flags(0, 0, kVariableDb, 0, 1 << 12), 3}, {keep}));
  std::ifstream in(GameFolder + keep, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The failed export must leave the earlier contents and give one report.
  EXPECT_EQ(text, "old");
  ExpectOneReport("DB操作：CSVファイルを書き込めませんでした");
}

TEST_F(DatabaseCommandTest, RowsCommand) {
  auto rows = [](int op, int32_t t, int32_t d, int32_t n, int32_t extra = 0, int32_t f = 0) {
    // Op 0 inserts, 1 removes, 2 copies and 3 sorts. For a copy, d is the destination and n the
    // source entry. The sort order sits at bit 20 and up, and f names the sort field.
    return Cmd({252, t, d, f, Flags(0, 0, kVariableDb, 0, extra | (op << 12)), n});
  };
  // Insert before 鉄の剣: the name is still found at its new place.
  VariableDatabase.WriteInt(kItems, 1, 0, 11);
  // Two entries inserted at 1 take the field defaults. The old entry 1 moves to 3, and the name
  // lookup follows it.
  RunOne(rows(0, kItems, 1, 2));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 5);
  EXPECT_EQ(Item(1, 0), 100);  // the field default
  EXPECT_EQ(Item(3, 0), 11);
  RunOne(Cmd({250, kItems, 0, -3, Flags(0, 0, kVariableDb, 1, kDataName), Var(0)}, {"", "", "鉄の剣", ""}));
  EXPECT_EQ(Get(Var(0)), 3);
  // Past the end: the type grows to d, then the new entries.
  RunOne(rows(0, kItems, 8, 1));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 9);
  // Remove past the end removes what is there.
  RunOne(rows(1, kItems, 7, 10));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 7);
  RunOne(rows(1, kItems, 7, 10));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 7);
  // Insert into 9998 entries: two fit.
  VariableDatabase.SetDataCount(kItems, 9998);
  // Inserting 5 entries into 9998 stops at the limit of 10000.
  RunOne(rows(0, kItems, 0, 5));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 10000);
  VariableDatabase.SetDataCount(kItems, 5);
  // Copy: from -5 (entry 0), to 10000 refused.
  VariableDatabase.WriteInt(kItems, 0, 0, 55);
  // A negative source is taken as entry 0. Copying to entry 6 of a 5-entry type grows it to 7.
  RunOne(rows(2, kItems, 4, -5));
  EXPECT_EQ(Item(4, 0), 55);
  RunOne(rows(2, kItems, 6, 0));
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 7);
  EXPECT_EQ(Item(6, 0), 55);
  EXPECT_TRUE(Reports().empty());
  RunOne(rows(2, kItems, 10000, 0));
  ExpectOneReport("DBのデータコピーに失敗しました[タイプ 3 /コピー先データ 10000 /コピー元データ 0]");
  EXPECT_EQ(VariableDatabase.DataCount(kItems), 7);
  // Sort: a run of 1 and order 2 do nothing; descending by field 0.
  for (int d = 0; d < 7; ++d) VariableDatabase.WriteInt(kItems, d, 0, d);
  // A sort run of one entry, or order 2, must leave the entries alone. Order 1 sorts by field 0 in
  // descending order, so 0 to 6 becomes 6 to 0.
  RunOne(rows(3, kItems, 0, 1, 1 << 20));
  RunOne(rows(3, kItems, 0, 7, 2 << 20));
  EXPECT_EQ(Item(0, 0), 0);
  RunOne(rows(3, kItems, 0, 7, 1 << 20));
  EXPECT_EQ(Item(0, 0), 6);
  EXPECT_EQ(Item(6, 0), 0);
  // Another database is refused.
  std::filesystem::remove(ErrorLogPath());
  // Only the variable database accepts row operations.
  RunOne(Cmd({252, 1, 0, 0, Flags(0, 0, kUserDb, 0), 1}));
  ExpectOneReport("DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません");
}

// One list of writes and reads as a map event's page (general forms) and as a common
// event after the speed-up pass ends with equal databases and variables.
TEST_F(DatabaseCommandTest, AMapPageAndASpedUpCommonEventAgree) {
  // Data numbers come from variables 5 and 7, which reset sets to 2 and -3. The system write uses
  // op 4 by 0, which keeps 40.
  const std::vector<EventCommand> list = {
      Cmd({250, kItems, 0, 0, Flags(0, 1, kVariableDb, 0), 5}),
      Cmd({250, kItems, Var(5), 2, Flags(0, 3, kVariableDb, 0), Var(6)}),
      Cmd({250, kItems, 6, 3, Flags(0, 0, kVariableDb, 0), Var(6)}),  // grows the type
      Cmd({250, kItems, 1, 0, Flags(0, 0, kVariableDb, 1), Var(1)}),
      Cmd({250, kItems, Var(5), 2, Flags(0, 1, kVariableDb, 1), Var(1)}),
      Cmd({250, kItems, 5, 3, Flags(0, 0, kVariableDb, 1), Var(2)}),  // default of a new entry
      Cmd({250, 2, 24, 0, Flags(0, 4, kSystemDb, 0), 0}),
      Cmd({250, 2, 24, 0, Flags(0, 0, kSystemDb, 1), Var(3)}),
      Cmd({250, kItems, Var(7), 0, Flags(0, 1, kVariableDb, 0), 1}),  // negative: a report
      Cmd({kEndOfListCode}),
  };
  // Both runs start from the same databases, variables and empty error log.
  auto reset = [&] {
    ResetVariableStore();
    Populate();
    std::filesystem::remove(ErrorLogPath());
    Put(Var(5), 2);
    Put(Var(6), 9);
    Put(Var(7), -3);
    *SystemDatabase.IntCell(2, 24, 0) = 40;
  };
  reset();
  RunGeneral(list);
  const Database general = VariableDatabase;
  const Database generalSystem = SystemDatabase;
  std::vector<int32_t> generalVars;
  for (int n = 0; n < 8; ++n) generalVars.push_back(Get(Var(n)));
  const size_t generalReports = Reports().size();

  reset();
  RunPrecompiled(list);
  // Every command but the end-of-list one must have been rewritten away from code 250, so the
  // second run takes only the fast forms.
  for (size_t i = 0; i + 1 < list.size(); ++i)
    EXPECT_NE(GameCommonEvents.events[7].commands[i].args[0], 250) << "command " << i;
  for (int n = 0; n < 8; ++n) EXPECT_EQ(Get(Var(n)), generalVars[static_cast<size_t>(n)]) << n;
  // The row count and every row's numbers must agree, including the entries grown by the write to
  // entry 6.
  ASSERT_EQ(VariableDatabase.types[kItems].rows.size(), general.types[kItems].rows.size());
  for (size_t d = 0; d < general.types[kItems].rows.size(); ++d)
    EXPECT_EQ(VariableDatabase.types[kItems].rows[d].ints, general.types[kItems].rows[d].ints) << d;
  EXPECT_EQ(SystemDatabase.ReadInt(2, 24, 0), generalSystem.types[2].rows[24].ints[0]);
  // The negative data number must report in both forms alike.
  EXPECT_EQ(Reports().size(), generalReports);
}

}  // namespace
