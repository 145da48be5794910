/*
 * Checks how a Database answers reads. A cell is read by its kind, and a read of the wrong kind
 * answers 0 or "<<ERROR>>" without any report. Numbers outside the database either answer defaults
 * silently or set DatabaseAccessErrorFlag and report a message naming the database, depending on
 * its kind. Type and field names fall back to the "×NoData" text. DataName follows each type's
 * name source across the system, user and variable databases, and a loop in that chain is cut.
 */
#include "gamedata/database_test_fixture.h"

using namespace dbtest;

namespace {

class DatabaseReadTest : public DatabaseTest {};

TEST_F(DatabaseReadTest, ReadsCellsByKind) {
  Database db = MakeDatabase(kUserDatabaseKind);
  // The kinds {1, 2, 1} become the codes 1000, 2000 and 1001, so field 2 is the second integer.
  // Field 0 of row 1 holds its default 5.
  const int t = AddType(db, "T", {1, 2, 1}, 2, {5, 0, 7});
  ASSERT_TRUE(db.WriteString(t, 1, 1, "text"));
  ASSERT_TRUE(db.WriteInt(t, 1, 2, -3));
  EXPECT_EQ(db.ReadInt(t, 1, 0), 5);
  EXPECT_EQ(db.ReadInt(t, 1, 2), -3);
  std::string copy = "old";
  // On success ReadString also writes the text through the optional pointer. On the failing read
  // below, the pointed-to text stays "old".
  EXPECT_EQ(db.ReadString(t, 1, 1, &copy), "text");
  EXPECT_EQ(copy, "text");
  // The other kind answers silently.
  EXPECT_EQ(db.ReadInt(t, 1, 1), 0);
  copy = "old";
  EXPECT_EQ(db.ReadString(t, 1, 0, &copy), "<<ERROR>>");
  EXPECT_EQ(copy, "old");
  EXPECT_EQ(DatabaseAccessErrorFlag, 0);
  EXPECT_TRUE(LastErrorText.empty());
  // IntCell gives a pointer only for an integer field of an existing row. The string field 1 and
  // row 2 (there are only rows 0 and 1) both give null.
  ASSERT_NE(db.IntCell(t, 1, 2), nullptr);
  EXPECT_EQ(*db.IntCell(t, 1, 2), -3);
  EXPECT_EQ(db.IntCell(t, 1, 1), nullptr);
  EXPECT_EQ(db.IntCell(t, 2, 0), nullptr);
}

TEST_F(DatabaseReadTest, CountsOutsideTheDatabase) {
  Database db = MakeDatabase(kUserDatabaseKind);
  AddType(db, "T", {1, 2}, 3);
  EXPECT_EQ(db.DataCount(0), 3);
  // An out-of-range type gives -1 from DataCount but 0 from FieldCount.
  EXPECT_EQ(db.DataCount(-1), -1);
  EXPECT_EQ(db.DataCount(1), -1);
  EXPECT_EQ(db.FieldCount(0), 2);
  EXPECT_EQ(db.FieldCount(-1), 0);
  EXPECT_EQ(db.FieldCount(1), 0);
}

TEST_F(DatabaseReadTest, VariableDatabasePastItsRowsAnswersDefaultsSilently) {
  Database db = MakeDatabase(kVariableDatabaseKind);
  AddType(db, "T", {1, 2}, 1, {42});
  // Row 5 lies past the single row. The integer field answers its default 42 and the string field
  // answers "". A read of the wrong kind still gives "<<ERROR>>", and the flag stays clear.
  EXPECT_EQ(db.ReadInt(0, 5, 0), 42);
  EXPECT_EQ(db.ReadString(0, 5, 1), "");
  EXPECT_EQ(db.ReadString(0, 5, 0), "<<ERROR>>");
  EXPECT_EQ(DatabaseAccessErrorFlag, 0);
  EXPECT_TRUE(LastErrorText.empty());
}

TEST_F(DatabaseReadTest, UserDatabasePastItsRowsReportsAndAnswersTheDefault) {
  Database db = MakeDatabase(kUserDatabaseKind);
  AddType(db, "T", {1, 2}, 1, {42});
  // The user database answers the same default, but it also sets the flag and reports both the
  // type and the row number.
  EXPECT_EQ(db.ReadInt(0, 5, 0), 42);
  EXPECT_EQ(DatabaseAccessErrorFlag, 1);
  EXPECT_TRUE(Reported(MessageF(L"【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています",
                                M(L"ユーザDB").c_str(), 0, 5)));
  // Clears the flag so that the string read's own setting of it can be seen.
  DatabaseAccessErrorFlag = 0;
  EXPECT_EQ(db.ReadString(0, 5, 1), "<<ERROR>>");
  EXPECT_EQ(DatabaseAccessErrorFlag, 1);
}

TEST_F(DatabaseReadTest, BadNumbersReportWithTheDatabaseName) {
  struct Case {
    int kind, type, data, field;
    std::string expected;
  };
  // Kind 7 matches none of the three expected database names, so its report uses "Error DB" and
  // the format that gives the field count, here 2.
  const std::vector<Case> cases = {
      {kSystemDatabaseKind, 3, 0, 0,
       MessageF(L"【%s】エラー：存在しないタイプ番号 %d を読みに行っています", M(L"システムDB").c_str(), 3)},
      {kUserDatabaseKind, -1, 0, 0,
       MessageF(L"【%s】エラー：存在しないタイプ番号 %d を読みに行っています", M(L"ユーザDB").c_str(), -1)},
      {7, 0, 0, 9, MessageF(L"【%s】タイプ %d データ番号%d 項目%d(Max%d種)", "Error DB", 0, 0, 9, 2)},
      // A bad field is found before the default of a row past the end is answered.
      {kVariableDatabaseKind, 0, 8, 5, MessageF(L"【%s】タイプ %d データ番号%d 項目%d(Max%d種)", M(L"可変DB").c_str(), 0, 8, 5, 2)},
  };
  for (const Case& c : cases) {
    Database db = MakeDatabase(c.kind);
    AddType(db, "T", {1, 2}, 1, {9});
    DatabaseAccessErrorFlag = 0;
    LastErrorText.clear();
    // Every bad number answers 0 or "<<ERROR>>", never the default 9.
    EXPECT_EQ(db.ReadInt(c.type, c.data, c.field), 0);
    EXPECT_EQ(DatabaseAccessErrorFlag, 1);
    EXPECT_TRUE(Reported(c.expected)) << c.expected << " / " << LastErrorText;
    DatabaseAccessErrorFlag = 0;
    EXPECT_EQ(db.ReadString(c.type, c.data, c.field), "<<ERROR>>");
    EXPECT_EQ(DatabaseAccessErrorFlag, 1);
  }
}

TEST_F(DatabaseReadTest, ReadPastRowsWithoutTypeInformationAnswersZero) {
  Database db = MakeDatabase(kUserDatabaseKind);
  AddType(db, "T", {1}, 1, {9});
  // With typeInfos gone there are no defaults to answer, so a row past the end reads 0 while the
  // flag is still set.
  db.typeInfos.clear();
  EXPECT_EQ(db.ReadInt(0, 3, 0), 0);
  EXPECT_EQ(DatabaseAccessErrorFlag, 1);
}

TEST_F(DatabaseReadTest, VariableDatabaseWithoutTypesReportsTheMissingSaveData) {
  Database db = MakeDatabase(kVariableDatabaseKind);
  // A variable database with no types at all reports its own message about the missing save data,
  // for both integer and string reads.
  EXPECT_EQ(db.ReadInt(0, 0, 0), 0);
  EXPECT_EQ(DatabaseAccessErrorFlag, 1);
  EXPECT_TRUE(Reported(M(L"【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！")));
  EXPECT_EQ(db.ReadString(0, 0, 0), "<<ERROR>>");
}

TEST_F(DatabaseReadTest, NamesOfTypesAndFields) {
  Database db = MakeDatabase(kUserDatabaseKind);
  AddType(db, "Items", {1}, 1);
  EXPECT_EQ(db.TypeName(0), "Items");
  // A type or field out of range answers the message text for "×NoData".
  EXPECT_EQ(db.TypeName(1), M(L"×NoData"));
  EXPECT_EQ(db.FieldName(0, 0), "f0");
  EXPECT_EQ(db.FieldName(0, 1), M(L"×NoData"));
  EXPECT_EQ(db.FieldName(-1, 0), M(L"×NoData"));
}

// Name chains across the three databases.
class DatabaseNameChainTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    AddType(SystemDatabase, "Sys0", {1}, 2);                 // own names d0, d1
    AddType(SystemDatabase, "Sys1", {2, 1}, 2, {}, 1);       // first string field
    AddType(SystemDatabase, "Sys2", {1}, 2, {}, 2);          // earlier type: Sys1
    AddType(SystemDatabase, "Sys3", {1}, 2, {}, 1);          // first string field, no strings
    SystemDatabase.WriteString(1, 0, 0, "sword");
    SystemDatabase.WriteString(1, 1, 0, "shield");
    AddType(UserDatabase, "Sys1", {1}, 2, {}, 110000);      // by name from the system database
    AddType(UserDatabase, "U1", {1}, 2, {}, 10000);         // by number: system type 0
    AddType(UserDatabase, "U2", {1}, 2, {}, 2);             // earlier type U1 -> system type 0
    AddType(VariableDatabase, "V0", {1}, 1, {}, 2);         // mode 2 without an earlier type
    AddType(VariableDatabase, "V1", {1}, 1, {}, 10003);     // system type 3 (mode 1)
    AddType(VariableDatabase, "V2", {1}, 1, {}, 77);        // no names
    BuildDatabaseNameIndex();
  }
};

TEST_F(DatabaseNameChainTest, FollowsEveryMode) {
  // Sys2 (mode 2) borrows the names of the earlier type Sys1, so its row 1 is "shield". The user
  // type named "Sys1" finds the system type of that name, so it gets "shield" too.
  EXPECT_EQ(SystemDatabase.DataName(0, 1), "d1");
  EXPECT_EQ(SystemDatabase.DataName(1, 0), "sword");
  EXPECT_EQ(SystemDatabase.DataName(2, 1), "shield");
  EXPECT_EQ(SystemDatabase.DataName(3, 0), "");
  EXPECT_EQ(UserDatabase.DataName(0, 1), "shield");
  EXPECT_EQ(UserDatabase.DataName(1, 0), "d0");
  EXPECT_EQ(UserDatabase.DataName(2, 1), "d1");
  // V0 has mode 2 but no earlier type, so it answers "×NoData". V2 answers an empty name. A row or
  // type out of range also answers "×NoData".
  EXPECT_EQ(VariableDatabase.DataName(0, 0), M(L"×NoData"));
  EXPECT_EQ(VariableDatabase.DataName(2, 0), "");
  EXPECT_EQ(SystemDatabase.DataName(0, 2), M(L"×NoData"));
  EXPECT_EQ(SystemDatabase.DataName(9, 0), M(L"×NoData"));
}

TEST_F(DatabaseNameChainTest, ResolvesWhereNamesComeFrom) {
  // Each answer equals the mode of the type where the chain ends: system types 3 and 1 use mode 1,
  // and system type 0 uses mode 0. A chain that finds no names answers -1, and the variable answer
  // is also kept in NameSourceByType.
  EXPECT_EQ(VariableDatabase.ResolveNameSource(1), 1);
  EXPECT_EQ(VariableDatabase.ResolveNameSource(0), -1);
  EXPECT_EQ(UserDatabase.ResolveNameSource(2), 0);
  EXPECT_EQ(UserDatabase.ResolveNameSource(0), 1);
  EXPECT_EQ(VariableDatabase.ResolveNameSource(2), -1);
  EXPECT_EQ(NameSourceByType[kVariableNameSlot][1], 1);
}

TEST_F(DatabaseNameChainTest, ALoopIsCutAfterFiftyLinks) {
  // User type 3 takes the names of system type 4, which takes those of user type 3.
  AddType(UserDatabase, "Loop", {1}, 1, {}, 10004);
  AddType(SystemDatabase, "Loop", {1}, 1, {}, 20003);
  // The loop yields the "×LoopError" text as the name and -1 as the source.
  EXPECT_EQ(UserDatabase.DataName(3, 0), M(L"×LoopError"));
  EXPECT_EQ(UserDatabase.ResolveNameSource(3), -1);
}

}  // namespace
