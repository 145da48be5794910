/*
 * Checks the write side of the game database: int and string writes, resizing the entry and type
 * counts, appending fields, resetting one entry and inserting entries. Each test builds a database
 * through the fixture's MakeDatabase and AddType, changes it through the public calls, then reads
 * back through ReadInt, ReadString and the raw rows and typeInfos. The last two tests act on the
 * global VariableDatabase, which InsertVariableDatabaseData also uses. The fixture appears to name
 * entries d0, d1 and so on, and the later checks rely on that.
 */
#include "gamedata/database_test_fixture.h"

using namespace dbtest;

namespace {

class DatabaseWriteTest : public DatabaseTest {};

TEST_F(DatabaseWriteTest, WritesOutsideTheDatabaseOrOfTheOtherKindChangeNothing) {
  Database db = MakeDatabase(kUserDatabaseKind);
  AddType(db, "T", {1, 2, 0}, 2, {4});
  const DatabaseTypeList before = db.types;
  struct Case {
    int type, data, field;
  };
  // Each case misses by one step: type -1 or 1 with only type 0 present, entry -1 or 2 of two,
  // field -1 or 3 of three, and field 2, whose kind 0 takes neither an int nor a string.
  for (const Case& c : std::vector<Case>{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 0, -1},
                                         {0, 0, 3}, {0, 0, 2}}) {
    EXPECT_FALSE(db.WriteInt(c.type, c.data, c.field, 99));
    EXPECT_FALSE(db.WriteString(c.type, c.data, c.field, "x"));
  }
  EXPECT_FALSE(db.WriteString(0, 0, 0, "x"));  // integer field
  EXPECT_FALSE(db.WriteInt(0, 0, 1, 1));       // string field
  // Failed writes must leave every row as it was, including row 0, which still reads its default
  // of 4.
  ASSERT_EQ(db.types.size(), before.size());
  for (size_t d = 0; d < 2; ++d) {
    EXPECT_EQ(db.types[0].rows[d].ints, before[0].rows[d].ints);
    EXPECT_EQ(db.types[0].rows[d].strings, before[0].rows[d].strings);
  }
  EXPECT_TRUE(db.WriteInt(0, 1, 0, 99));
  EXPECT_EQ(db.ReadInt(0, 1, 0), 99);
  EXPECT_EQ(db.ReadInt(0, 0, 0), 4);
}

TEST_F(DatabaseWriteTest, VariableDatabaseWithoutTypesReportsAndAnswersTrue) {
  Database db = MakeDatabase(kVariableDatabaseKind);
  // A variable database with no types answers true while raising the error flag and reporting, so
  // callers do not treat the write as failed.
  EXPECT_TRUE(db.WriteInt(0, 0, 0, 1));
  EXPECT_EQ(DatabaseAccessErrorFlag, 1);
  EXPECT_TRUE(Reported(M(L"【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！")));
  EXPECT_TRUE(db.WriteString(0, 0, 0, "a"));
  EXPECT_TRUE(db.types.empty());
}

TEST_F(DatabaseWriteTest, GrowingAndShrinkingTheDataCount) {
  Database db = MakeDatabase(kVariableDatabaseKind);
  AddType(db, "T", {1, 2}, 3, {7});
  db.WriteString(0, 2, 1, "kept");
  // Growing from 3 to 5 fills entries 3 and 4 with the int default 7, empty strings and empty
  // names, and leaves entry 2's string as it was.
  db.SetDataCount(0, 5);
  ASSERT_EQ(db.DataCount(0), 5);
  for (int d = 3; d < 5; ++d) {
    EXPECT_EQ(db.ReadInt(0, d, 0), 7);
    EXPECT_EQ(db.ReadString(0, d, 1), "");
    EXPECT_EQ(db.typeInfos[0].dataNames[d], "");
  }
  EXPECT_EQ(db.ReadString(0, 2, 1), "kept");
  // Shrinking back to 3 trims the name list as well, and the fixture's own name "d2" survives.
  db.SetDataCount(0, 3);
  EXPECT_EQ(db.DataCount(0), 3);
  EXPECT_EQ(db.typeInfos[0].dataNames.size(), 3u);
  EXPECT_EQ(db.typeInfos[0].dataNames[2], "d2");
}

TEST_F(DatabaseWriteTest, SameCountStillSizesEveryRowToItsFields) {
  Database db = MakeDatabase(kUserDatabaseKind);
  AddType(db, "T", {1, 2}, 2);
  // Row 1 is damaged by hand so the call below has to rebuild it: one int and one string for the
  // fields {1, 2}.
  db.types[0].rows[1].ints.clear();
  db.types[0].rows[1].strings.assign(3, "x");
  db.WriteInt(0, 0, 0, 5);
  db.SetDataCount(0, 2);
  EXPECT_EQ(db.types[0].rows[1].ints.size(), 1u);
  EXPECT_EQ(db.types[0].rows[1].strings.size(), 1u);
  EXPECT_EQ(db.ReadInt(0, 0, 0), 5);
}

TEST_F(DatabaseWriteTest, DataCountOfAMissingTypeReportsAndChangesNothing) {
  Database db = MakeDatabase(kSystemDatabaseKind);
  // Without any type information the report says the DB info itself is missing; once a type
  // exists, a missing type gets a different report.
  db.SetDataCount(2, 4);
  EXPECT_TRUE(Reported(MessageF(L"このDBにタイプ%dは存在しません。そもそもDB情報そのものが見つかりません！\r\n ※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません", 2)));
  AddType(db, "T", {1}, 1);
  db.SetDataCount(2, 4);
  EXPECT_TRUE(Reported(MessageF(L"このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい", 2)));
  EXPECT_EQ(db.TypeCount(), 1);
}

TEST_F(DatabaseWriteTest, MoreTypesGetOneEntryWithoutFields) {
  Database db = MakeDatabase(kVariableDatabaseKind);
  AddType(db, "T", {1}, 2);
  // Types 1 and 2 are new and each gets one entry, one entry name and no fields.
  db.SetTypeCount(3);
  ASSERT_EQ(db.TypeCount(), 3);
  ASSERT_EQ(db.typeInfos.size(), 3u);
  for (int t = 1; t < 3; ++t) {
    EXPECT_EQ(db.DataCount(t), 1);
    EXPECT_EQ(db.FieldCount(t), 0);
    EXPECT_EQ(db.typeInfos[t].dataNames.size(), 1u);
  }
  db.SetTypeCount(1);
  EXPECT_EQ(db.TypeCount(), 1);
  EXPECT_EQ(db.typeInfos.size(), 1u);
}

TEST_F(DatabaseWriteTest, AppendFieldsKeepsValuesAndAddsDefaults) {
  Database db = MakeDatabase(kVariableDatabaseKind);
  AddType(db, "T", {1, 2}, 2);
  db.WriteInt(0, 1, 0, 11);
  db.WriteString(0, 1, 1, "s");
  // Field codes are the kind times 1000 plus the field's place among fields of that kind, so the
  // fourth field, the second string, gets 2001. Only the new int field takes its default 8; fields
  // 0 and 1 keep 11 and "s".
  ASSERT_TRUE(db.AppendFields(0, {1, 2, 1, 2}, 4, {0, 0, 8, 0}));
  EXPECT_EQ(db.types[0].fieldCodes, (IntList{1000, 2000, 1001, 2001}));
  for (const DatabaseRow& row : db.types[0].rows) {
    ASSERT_EQ(row.ints.size(), 2u);
    ASSERT_EQ(row.strings.size(), 2u);
    EXPECT_EQ(row.ints[1], 8);
    EXPECT_EQ(row.strings[1], "");
  }
  EXPECT_EQ(db.ReadInt(0, 1, 0), 11);
  EXPECT_EQ(db.ReadString(0, 1, 1), "s");
  EXPECT_EQ(db.typeInfos[0].fieldNames.size(), 4u);
}

TEST_F(DatabaseWriteTest, AppendFieldsWithChangedKindsNeverReinterpretsValues) {
  // The saved type had an integer then a string field; the game data now has a string,
  // an integer and another integer.
  Database db = MakeDatabase(kVariableDatabaseKind);
  AddType(db, "T", {1, 2}, 1);
  db.WriteInt(0, 0, 0, 12345);
  db.WriteString(0, 0, 1, "name");
  // After the kinds change, the old values stay out of the new slots: the string reads empty
  // rather than "name", and the ints take their defaults 5 and 6 rather than 12345.
  ASSERT_TRUE(db.AppendFields(0, {2, 1, 1}, 3, {0, 5, 6}));
  EXPECT_EQ(db.types[0].fieldCodes, (IntList{2000, 1000, 1001}));
  EXPECT_EQ(db.ReadString(0, 0, 0), "");
  EXPECT_EQ(db.ReadInt(0, 0, 1), 5);
  EXPECT_EQ(db.ReadInt(0, 0, 2), 6);
  const DatabaseRow& row = db.types[0].rows[0];
  EXPECT_EQ(row.ints.size(), 2u);
  EXPECT_EQ(row.strings.size(), 1u);
}

TEST_F(DatabaseWriteTest, InitializeDataResetsValuesAndKeepsTheName) {
  AddType(VariableDatabase, "T", {1, 2, 1}, 2, {3, 0, 4});
  VariableDatabase.WriteInt(0, 1, 0, 50);
  VariableDatabase.WriteString(0, 1, 1, "x");
  VariableDatabase.SetDataName(0, 1, "kept");
  // The reset puts back the defaults {3, empty, 4} but keeps the entry's name.
  VariableDatabase.InitializeData(0, 1);
  EXPECT_EQ(VariableDatabase.ReadInt(0, 1, 0), 3);
  EXPECT_EQ(VariableDatabase.ReadString(0, 1, 1), "");
  EXPECT_EQ(VariableDatabase.ReadInt(0, 1, 2), 4);
  EXPECT_EQ(VariableDatabase.typeInfos[0].dataNames[1], "kept");

  // A negative type number returns without a report, while a negative entry number or a missing
  // type is reported.
  VariableDatabase.InitializeData(-1, 0);
  EXPECT_TRUE(LastErrorText.empty());
  VariableDatabase.InitializeData(0, -2);
  EXPECT_TRUE(Reported(MessageF(L"DB初期化:初期化しようとしたデータ番号 %d はマイナスです", -2)));
  VariableDatabase.InitializeData(5, 0);
  EXPECT_TRUE(Reported(MessageF(L"DB初期化:初期化しようとしたタイプ番号%dがありません", 5)));
}

TEST_F(DatabaseWriteTest, InsertingEntries) {
  AddType(VariableDatabase, "T", {1, 2}, 3, {9});
  VariableDatabase.WriteInt(0, 1, 0, 100);
  // Inserting 2 at position 1 moves old entry 1 (100) to 3, fills 1 and 2 with the default 9, and
  // puts empty names in the gap.
  ASSERT_TRUE(InsertVariableDatabaseData(0, 1, 2));
  EXPECT_EQ(VariableDatabase.DataCount(0), 5);
  EXPECT_EQ(VariableDatabase.ReadInt(0, 1, 0), 9);
  EXPECT_EQ(VariableDatabase.ReadInt(0, 3, 0), 100);
  EXPECT_EQ(VariableDatabase.typeInfos[0].dataNames,
            (StringList{"d0", "", "", "d1", "d2"}));

  // Beyond the end: grows to the position first, then appends.
  ASSERT_TRUE(InsertVariableDatabaseData(0, 8, 1));
  EXPECT_EQ(VariableDatabase.DataCount(0), 9);
  EXPECT_EQ(VariableDatabase.typeInfos[0].dataNames.size(), 9u);

  // A position far past the end is held to the same limit as the count.
  EXPECT_FALSE(InsertVariableDatabaseData(0, 2000000000, 1));
  EXPECT_FALSE(InsertVariableDatabaseData(0, 9999, 2));
  EXPECT_EQ(VariableDatabase.DataCount(0), 9);
  ASSERT_TRUE(InsertVariableDatabaseData(0, 9999, 1));
  EXPECT_EQ(VariableDatabase.DataCount(0), 10000);

  VariableDatabase.SetDataCount(0, 9999);
  // At 9999 entries, one more fits and two do not; a count of 0 and a missing type are refused as
  // well.
  EXPECT_FALSE(InsertVariableDatabaseData(0, 0, 2));
  EXPECT_TRUE(InsertVariableDatabaseData(0, 0, 1));
  EXPECT_FALSE(InsertVariableDatabaseData(0, -1, 0));
  EXPECT_FALSE(InsertVariableDatabaseData(1, 0, 1));
}

}  // namespace
