/*
 * Checks the name index that BuildDatabaseNameIndex fills from the three databases. It maps type,
 * entry and field names to numbers, one map per database slot, and keeps the lowest number among
 * equal names. AdjustDataNameIndex shifts entry numbers after rows are removed or inserted,
 * leaving the rows themselves alone. RebuildDataNameIndex rereads a single variable-database type
 * from its rows, and it grows the index only as far as the types that exist.
 */
#include "gamedata/database_test_fixture.h"

using namespace dbtest;

namespace {

class DatabaseNameIndexTest : public DatabaseTest {};

TEST_F(DatabaseNameIndexTest, TheLowestNumberWinsAmongEqualNames) {
  // Two types share the name "Same", entries 1 and 3 are both "twin", and both fields are "x". In
  // each case the lowest number is expected.
  AddType(SystemDatabase, "Same", {1, 1}, 4);
  AddType(SystemDatabase, "Same", {1}, 1);
  SystemDatabase.SetDataName(0, 1, "twin");
  SystemDatabase.SetDataName(0, 3, "twin");
  SystemDatabase.typeInfos[0].fieldNames = {"x", "x"};
  BuildDatabaseNameIndex();
  EXPECT_EQ(TypeNameIndex[kSystemNameSlot].at("Same"), 0);
  EXPECT_EQ(SystemDatabase.TypeNumberByName("Same"), 0);
  EXPECT_EQ(DataNameIndex[kSystemNameSlot][0].at("twin"), 1);
  EXPECT_EQ(FieldNameIndex[kSystemNameSlot][0].at("x"), 0);
  // Building the index also marks the database as linked.
  EXPECT_TRUE(SystemDatabase.linked);
}

TEST_F(DatabaseNameIndexTest, SlotsNumberTheDatabasesTheirOwnWay) {
  // The databases are filled in an order unlike their slots, so each name must still land in its
  // own slot's map. DatabaseBySlot maps a slot back to its database.
  AddType(VariableDatabase, "V", {1}, 1);
  AddType(SystemDatabase, "S", {1}, 1);
  AddType(UserDatabase, "U", {1}, 1);
  BuildDatabaseNameIndex();
  EXPECT_TRUE(TypeNameIndex[kVariableNameSlot].count("V"));
  EXPECT_TRUE(TypeNameIndex[kSystemNameSlot].count("S"));
  EXPECT_TRUE(TypeNameIndex[kUserNameSlot].count("U"));
  EXPECT_EQ(&DatabaseBySlot(kUserNameSlot), &UserDatabase);
}

TEST_F(DatabaseNameIndexTest, RemovingEntriesShiftsTheIndex) {
  AddType(VariableDatabase, "V", {1}, 10);
  BuildDatabaseNameIndex();
  // Removes two entries starting at 5. The names d5 and d6 now map to -1, later names move down by
  // two (d7 to 5, d9 to 7), and d4 keeps its number.
  AdjustDataNameIndex(kVariableNameSlot, 0, 5, -2);
  const auto& index = DataNameIndex[kVariableNameSlot][0];
  EXPECT_EQ(index.at("d4"), 4);
  EXPECT_EQ(index.at("d5"), -1);
  EXPECT_EQ(index.at("d6"), -1);
  EXPECT_EQ(index.at("d7"), 5);
  EXPECT_EQ(index.at("d9"), 7);
}

TEST_F(DatabaseNameIndexTest, InsertingEntriesShiftsTheIndexAndARebuildFollowsTheRows) {
  AddType(VariableDatabase, "V", {2}, 4, {}, 1);
  for (int d = 0; d < 4; ++d) VariableDatabase.WriteString(0, d, 0, NumberedName("n", size_t(d)));
  BuildDatabaseNameIndex();
  EXPECT_EQ(NameSourceByType[kVariableNameSlot].at(0), 1);
  // Inserts two rows at 1 in the data, then shifts the index separately. n1 moves from 1 to 3, and
  // n0 stays at 0.
  InsertVariableDatabaseData(0, 1, 2);
  AdjustDataNameIndex(kVariableNameSlot, 0, 1, 2);
  EXPECT_EQ(DataNameIndex[kVariableNameSlot][0].at("n0"), 0);
  EXPECT_EQ(DataNameIndex[kVariableNameSlot][0].at("n1"), 3);
  VariableDatabase.WriteString(0, 1, 0, "fresh");
  // The rebuild reads the rows as they now stand. Row 1 is "fresh", inserted row 2 has the empty
  // name, and n3 sits at 3 + 2 = 5.
  RebuildDataNameIndex(0);
  EXPECT_EQ(DataNameIndex[kVariableNameSlot][0].at("fresh"), 1);
  EXPECT_EQ(DataNameIndex[kVariableNameSlot][0].at("n3"), 5);
  EXPECT_EQ(DataNameIndex[kVariableNameSlot][0].at(""), 2);
}

TEST_F(DatabaseNameIndexTest, ARebuildGrowsTheIndexOnlyToExistingTypes) {
  AddType(VariableDatabase, "V", {1}, 2);
  BuildDatabaseNameIndex();
  AddType(VariableDatabase, "Later", {1}, 3);  // a type added since the last full build
  // Type 1 exists, so the index grows to two types. The numbers 2000000000 and -1 name no type and
  // leave the size at two.
  RebuildDataNameIndex(1);
  ASSERT_EQ(DataNameIndex[kVariableNameSlot].size(), 2u);
  EXPECT_EQ(DataNameIndex[kVariableNameSlot][1].at("d2"), 2);
  RebuildDataNameIndex(2000000000);
  RebuildDataNameIndex(-1);
  EXPECT_EQ(DataNameIndex[kVariableNameSlot].size(), 2u);
}

}  // namespace
