/*
 * Exercises the variable store's get and set paths across its address ranges: which ids read,
 * write, refuse with a report or stay silent, and how event, player and party values are scaled
 * and clamped. It also covers how IntPointer hands out slots and how database ids reach
 * UserDatabase, VariableDatabase and SystemDatabase. VariablesTest builds a small world of sets,
 * two common events and one map event. DatabaseCellsTest swaps in three small databases, and
 * ValueWatchTest turns on the debug value watch. All of them work on the shared live state,
 * prepared by StartGameDataTest.
 */
#include <gtest/gtest.h>

#include "support/game_state_fixture.h"

#include <climits>
#include <functional>
#include <vector>

#include "gamedata/database.h"
#include "gamedata/string_variables.h"
#include "gamedata_test_support.h"

namespace {

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameDataTest();
    // 100 normal variables, spare set 3 empty, two common events.
    LiveVariables.variableSets[0].assign(100, 0);
    LiveVariables.commonSelfVariables.assign(2, std::vector<int32_t>(100, 0));
    LiveVariables.commonSelfStrings.assign(2, std::vector<std::string>(5));
    GameMap.mapId = 4;
    Game_Event& e = AddMapEvent(1);
    // Positions are kept in half tiles: x = 7 reads as whole tile 3, and y = -3 reads as -1,
    // truncated toward zero.
    e.x = 7;
    e.y = -3;
    e.graphicName = "event.png";
    e.eightWayFacing = false;  // graphics facing four ways
    GamePlayer.eightWayFacing = false;
    GamePlayer.x = 9;
    // Party member 5 reads party[4], so member n maps to party[n - 1], while set 0 is the player.
    GamePlayer.party[4].x = 13;
  }
};

enum class Op { get, set };

struct Case {
  const char* name;
  Op op;
  int32_t id;
  int32_t value;           // written (set) or expected (get)
  const char* report;      // a piece of the report text, or null for none
  std::function<void()> check;  // what the store must hold afterwards
};

TEST_F(VariablesTest, AddressRangesReadWriteAndRefuse) {
  // Worked rows: writing 5 to event X stores 10 half tiles, and INT_MAX doubles with wraparound to
  // -2. Writing 300 to the player image keeps 300 as the image number but only 300 & 0xFF = 44 in
  // pageFlags[0]. A write past a set asks for index + 1 slots: index 100 asks for 101, and spare
  // set 3 index 4 asks for 5.
  const std::vector<Case> cases = {
      {"literal", Op::get, 999999, 999999, nullptr, {}},
      {"negative literal", Op::get, -5, -5, nullptr, {}},
      {"most negative literal", Op::get, INT_MIN, INT_MIN, nullptr, {}},
      {"write to literal", Op::set, 5, 1, nullptr, [] { EXPECT_EQ(GetVariable(5), 5); }},
      {"last normal variable", Op::set, 2000000 + 99, 7, nullptr,
       [] { EXPECT_EQ(GetVariable(2000000 + 99), 7); }},
      {"normal variable past the set", Op::set, 2000000 + 100, 7, "通常変数のサイズを101個に増やしてください",
       [] { EXPECT_EQ(LiveVariables.variableSets[0].size(), 100u); }},
      {"spare set empty", Op::set, 2000000 + 3 * 100000 + 4, 1, "予備変数3のサイズを5個に増やしてください", {}},
      {"read past the set", Op::get, 2000000 + 100, 0, nullptr, {}},
      {"old common self read", Op::get, 1500000 + 50000, 0, "旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数", {}},
      {"old common self write", Op::set, 1500000 + 50000, 1, nullptr, {}},
      {"string id as number", Op::get, 3000000 + 1, -1, "呼び出しIDが不適切です => ID 3000001", {}},
      {"random 0 to 0", Op::get, 8000000, 0, nullptr, {}},
      {"common self string slot", Op::set, 15000000 + 2 * 100 + 7, 1, "コモンセルフの文字列域", {}},
      {"common self int 10", Op::set, 15000000 + 1 * 100 + 10, 4, nullptr,
       [] { EXPECT_EQ(LiveVariables.commonSelfVariables[1][10], 4); }},
      {"common self of a missing event", Op::set, 15000000 + 9 * 100 + 10, 4, nullptr,
       [] { EXPECT_EQ(LiveVariables.commonSelfVariables.size(), 2u); }},
      {"common self of a missing event read", Op::get, 15000000 + 9 * 100 + 10, 0, nullptr, {}},
      {"empty range 1200000000 write", Op::set, 1200000000, 3, "格納先 1200000000 代入値 3", {}},
      {"empty range 1200000000 read", Op::get, 1200000000, 0, nullptr, {}},
      {"above the databases", Op::set, INT_MAX, 3, "代入できません", {}},
      {"empty range 4000000", Op::get, 4000000, 0, nullptr, {}},
      {"relative common self form", Op::get, 1600003, 0, nullptr, {}},
      {"relative event info form", Op::get, 9190002, 0, nullptr, {}},
      {"event X whole tiles", Op::get, 9100000 + 1 * 10 + 0, 3, nullptr, {}},
      {"event Y whole tiles toward zero", Op::get, 9100000 + 1 * 10 + 1, -1, nullptr, {}},
      {"missing event", Op::get, 9100000 + 2 * 10 + 2, 0, nullptr, {}},
      {"event graphic as number", Op::get, 9100000 + 1 * 10 + 9, 0, nullptr, {}},
      {"player X whole tiles", Op::get, 9180000, 4, nullptr, {}},
      {"party member 5 X half tiles", Op::get, 9180000 + 5 * 10 + 2, 13, nullptr, {}},
      {"party member 6", Op::get, 9180000 + 6 * 10, -1, nullptr, {}},
      {"party member 6 write", Op::set, 9180000 + 6 * 10, 3, nullptr, {}},
      {"write event X", Op::set, 9100000 + 1 * 10 + 0, 5, nullptr,
       [] { EXPECT_EQ(GameMap.events[0].x, 10); }},
      {"write event X wraps", Op::set, 9100000 + 1 * 10 + 0, INT_MAX, nullptr,
       [] { EXPECT_EQ(GameMap.events[0].x, -2); }},
      // The write pushes the event by pixels (how far it gets is the map's collision).
      {"event pixel offset pushes", Op::set, 9100000 + 1 * 10 + 7, 12, nullptr,
       [] { EXPECT_EQ(GameMap.events[0].pixelMoveX, 12); }},
      {"player image byte", Op::set, 9180000 + 5, 300, nullptr,
       [] {
         EXPECT_EQ(GamePlayer.pageFlags[0], 300 & 0xFF);
         EXPECT_EQ(LiveScreenSound.playerImageNumber, 300);
       }},
      {"party member 2 image", Op::set, 9180000 + 2 * 10 + 5, 7, nullptr,
       [] { EXPECT_EQ(LiveScreenSound.partyImageNumbers[1], 7); }},
      {"event facing odd", Op::set, 9100000 + 1 * 10 + 6, 7, nullptr,
       [] { EXPECT_EQ(GameMap.events[0].direction, 2); }},
      {"player facing odd high", Op::set, 9180000 + 6, 7, nullptr,
       [] { EXPECT_EQ(GamePlayer.direction, 8); }},
      {"player facing odd low", Op::set, 9180000 + 6, 3, nullptr,
       [] { EXPECT_EQ(GamePlayer.direction, 2); }},
      {"player facing clamped", Op::set, 9180000 + 6, 40, nullptr,
       [] { EXPECT_EQ(GamePlayer.direction, 8); }},
      {"empty range above 16000000", Op::get, 16000000, 0, nullptr, {}},
  };
  // A fresh ReportWatch per case keeps one row's report from leaking into the next; a row with no
  // report text must leave nothing reported.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportWatch watch;
    if (c.op == Op::get) {
      EXPECT_EQ(GetVariable(c.id), c.value);
    } else {
      SetVariable(c.id, c.value);
    }
    if (c.report) {
      EXPECT_TRUE(watch.Reported());
      EXPECT_NE(watch.Text().find(c.report), std::string::npos) << watch.Text();
    } else {
      EXPECT_FALSE(watch.Reported()) << watch.Text();
    }
    if (c.check) c.check();
  }
}

TEST_F(VariablesTest, RefusalTextsInTheirPlaces) {
  ReportWatch watch;
  SetVariable(2000000 + 150, 1);
  // message: the location, detail: the size error, location: the id.
  EXPECT_EQ(watch.Text().substr(watch.Text().rfind('\n') + 1), "2000150");
  watch.Clear();
  SetVariable(15000000 + 2 * 100 + 7, 1);
  EXPECT_EQ(watch.Text().substr(watch.Text().rfind('\n') + 1), "15000207");
  watch.Clear();
  SetVariable(1200000000, 3);
  EXPECT_EQ(watch.Text().back(), '\n');  // empty location text
}

TEST_F(VariablesTest, MapSelfVariablesGrowOnWrite) {
  // Map 4, event 12, index 3: the nested vectors grow to exactly 5 maps, 13 events and 4 values,
  // just enough to reach the written slot.
  SetVariable(1000000 + 12 * 10 + 3, 9);
  ASSERT_EQ(LiveVariables.mapSelfVariables.size(), 5u);
  ASSERT_EQ(LiveVariables.mapSelfVariables[4].size(), 13u);
  EXPECT_EQ(LiveVariables.mapSelfVariables[4][12].size(), 4u);
  EXPECT_EQ(GetVariable(1000000 + 12 * 10 + 3), 9);
  EXPECT_EQ(GetVariable(1000000 + 12 * 10 + 4), 0);
}

TEST_F(VariablesTest, MapOverrideIsConsumedByEveryCallBelowTheDatabases) {
  // mapOverride sends the next map-self access to map 2 and is then reset to -1. Integer reads and
  // writes below the databases consume it, literal reads included, and so does a string write to a
  // database id. An integer database read and a string read of 3000000 leave it in place.
  LiveVariables.mapOverride = 2;
  SetVariable(1000000 + 1 * 10 + 0, 5);  // map 2
  EXPECT_EQ(LiveVariables.mapOverride, -1);
  EXPECT_EQ(GetVariable(1000000 + 1 * 10 + 0), 0);  // map 4 now
  LiveVariables.mapOverride = 2;
  EXPECT_EQ(GetVariable(1000000 + 1 * 10 + 0), 5);
  LiveVariables.mapOverride = 2;
  GetVariable(-7);
  EXPECT_EQ(LiveVariables.mapOverride, -1);
  LiveVariables.mapOverride = 2;
  GetVariable(1000000000);
  EXPECT_EQ(LiveVariables.mapOverride, 2);
  GetStringVariable(3000000);
  EXPECT_EQ(LiveVariables.mapOverride, 2);
  SetStringVariable(1000000000, "x");
  EXPECT_EQ(LiveVariables.mapOverride, -1);
}

TEST_F(VariablesTest, NoMapLoadedMeansNoMapSelfVariables) {
  // With mapId -1, a map-self write is dropped without growing the store or reporting, and reads
  // give 0.
  GameMap.mapId = -1;
  ReportWatch watch;
  SetVariable(1000000 + 3 * 10 + 1, 9);
  EXPECT_TRUE(LiveVariables.mapSelfVariables.empty());
  EXPECT_EQ(GetVariable(1000000 + 3 * 10 + 1), 0);
  EXPECT_FALSE(watch.Reported());
}

TEST_F(VariablesTest, MissingSetsAndShortCommonRowsAfterAnOldSave) {
  // Mimics an older save with only two sets and a 20-slot row for common event 1. The missing set
  // reads 0, and its write reports, asking for index 1 + 1 = 2 slots. The short common row drops
  // writes silently, reads 0 and gives no pointer.
  LiveVariables.variableSets.resize(2);
  LiveVariables.commonSelfVariables[1].resize(20);
  ReportWatch watch;
  EXPECT_EQ(GetVariable(2000000 + 5 * 100000 + 1), 0);
  SetVariable(2000000 + 5 * 100000 + 1, 4);
  EXPECT_NE(watch.Text().find("予備変数5のサイズを2個に増やしてください"), std::string::npos);
  EXPECT_EQ(LiveVariables.variableSets.size(), 2u);
  watch.Clear();
  SetVariable(15000000 + 1 * 100 + 50, 4);
  EXPECT_EQ(GetVariable(15000000 + 1 * 100 + 50), 0);
  EXPECT_EQ(LiveVariables.commonSelfVariables[1].size(), 20u);
  EXPECT_FALSE(watch.Reported());
  EXPECT_EQ(LiveVariables.IntPointer(15000000 + 1 * 100 + 50, 0), nullptr);
}

TEST_F(VariablesTest, RandomVariablesStayInRange) {
  // 8000000 + 9 draws from 0 to 9 inclusive; 200 draws from a fixed seed must all land in that
  // range.
  Random(2, 1);
  for (int i = 0; i < 200; ++i) {
    const int32_t v = GetVariable(8000000 + 9);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 9);
  }
  EXPECT_GE(GetVariable(8999999), 0);
}

TEST_F(VariablesTest, EightDirectionFacings) {
  // With eight-way facing, 7 is kept, 5 becomes 2 and -4 clamps to 1.
  GamePlayer.eightWayFacing = true;
  SetVariable(9180000 + 6, 5);
  EXPECT_EQ(GamePlayer.direction, 2);
  SetVariable(9180000 + 6, 7);
  EXPECT_EQ(GamePlayer.direction, 7);
  SetVariable(9180000 + 6, -4);
  EXPECT_EQ(GamePlayer.direction, 1);
}

TEST_F(VariablesTest, EventPageRefreshFollowsTheGameDataVersion) {
  // Facing writes bump the event's pageRefreshCount only from game data version 317: at 316
  // nothing changes, while at 317 the writes to indexes 5 and 6 add one each.
  GameDataVersion = 316;
  SetVariable(9100000 + 1 * 10 + 6, 4);
  EXPECT_EQ(GameMap.events[0].pageRefreshCount, 0);
  GameDataVersion = 317;
  SetVariable(9100000 + 1 * 10 + 5, 4);
  SetVariable(9100000 + 1 * 10 + 6, 4);
  EXPECT_EQ(GameMap.events[0].pageRefreshCount, 2);
}

TEST_F(VariablesTest, RemovedEventIsNoEvent) {
  // The event stays in GameMap.events, but once its id is gone from eventIndexById, ids for event
  // 1 neither read it nor move it.
  GameMap.eventIndexById.erase(1);
  EXPECT_EQ(GetVariable(9100000 + 1 * 10 + 2), 0);
  SetVariable(9100000 + 1 * 10 + 2, 99);
  EXPECT_EQ(GameMap.events[0].x, 7);
}

TEST_F(VariablesTest, IntPointerNamesTheSlotsThatStayPut) {
  // The second argument is the running common event, used by relative ids: with event 1, 1600003
  // points at commonSelfVariables[1][3], while -1, event 2 past the two rows, or a text slot gives
  // null. A write through a returned pointer shows in GetVariable.
  int32_t* normal = LiveVariables.IntPointer(2000000 + 99, -1);
  ASSERT_NE(normal, nullptr);
  *normal = 42;
  EXPECT_EQ(GetVariable(2000000 + 99), 42);
  EXPECT_EQ(LiveVariables.IntPointer(2000000 + 100, 0), nullptr);
  EXPECT_EQ(LiveVariables.IntPointer(1600003, -1), nullptr);
  EXPECT_EQ(LiveVariables.IntPointer(1600007, 1), nullptr);
  int32_t* self = LiveVariables.IntPointer(1600003, 1);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self, &LiveVariables.commonSelfVariables[1][3]);
  EXPECT_EQ(LiveVariables.IntPointer(1600003, 2), nullptr);
  EXPECT_EQ(LiveVariables.IntPointer(15000000 + 1 * 100 + 20, 0), &LiveVariables.commonSelfVariables[1][20]);
  EXPECT_EQ(LiveVariables.IntPointer(15000000 + 1 * 100 + 8, 0), nullptr);
  EXPECT_EQ(LiveVariables.IntPointer(3000000, 0), nullptr);
  EXPECT_EQ(LiveVariables.IntPointer(1200000000, 0), nullptr);
}

TEST(IsNumericVariableId, TextsAndNumbers) {
  struct Row {
    int32_t id;
    bool numeric;
  } rows[] = {
      {1600000 + 7, false}, {1600000 + 10, true}, {1600004, true},
      {9100000 + 1 * 10 + 9, false}, {9190000 + 9, false}, {9100000 + 1 * 10 + 8, true},
      {3000000, false}, {3999999, false}, {9900000, false}, {9999999, false},
      {15000000 + 5, false}, {15000000 + 9, false}, {15000000 + 10, true},
      {-1, true}, {5, true}, {4000000, true}, {1200000000, true}, {INT_MAX, true},
  };
  // The rows place text at common self indexes 5, 7 and 9, at event info index 9 and across the
  // string ranges, and count literals, gaps and INT_MAX as numeric.
  for (const Row& r : rows) EXPECT_EQ(IsNumericVariableId(r.id), r.numeric) << r.id;
}

TEST(VariableStoreStartUp, FreshStoreHasTenEmptySetsWithoutASystemDatabase) {
  // GameStateGuard lets this test reset the live store outside a fixture; without a system
  // database all ten sets start empty, and screenSound records into LiveScreenSound.
  GameStateGuard guard;
  ResetVariableStore();
  EXPECT_EQ(LiveVariables.variableSets.size(), 10u);
  for (const auto& set : LiveVariables.variableSets) EXPECT_TRUE(set.empty());
  EXPECT_EQ(LiveVariables.mapOverride, -1);
  EXPECT_EQ(LiveVariables.screenSound.Record(), &LiveScreenSound);
  EXPECT_EQ(LiveVariables.commonSelfVariables.size(), LiveVariables.commonSelfStrings.size());
  for (const auto& row : LiveVariables.commonSelfVariables) EXPECT_EQ(row.size(), 100u);
}

// A database with `types` types; type t has `rows` data and one integer and one string
// field (codes 1000 and 2000).
Database MakeDatabase(int types, int rows, int kind = kVariableDatabaseKind) {
  Database db;
  db.kind = kind;
  db.SetTypeCount(types);
  for (int t = 0; t < types; ++t) {
    // The tests below show field 0 taking integers and field 1 taking text.
    db.AppendFields(t, ByteList{1, 2}, 2, IntList{0, 0});
    db.SetDataCount(t, rows);
  }
  return db;
}

class DatabaseCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameDataTest();
    UserDatabase = MakeDatabase(2, 3, kUserDatabaseKind);
    VariableDatabase = MakeDatabase(1, 10);
    SystemDatabase = MakeDatabase(2, 3, kSystemDatabaseKind);
  }
  void TearDown() override { ResetGameState(); }
};

TEST_F(DatabaseCellsTest, VariableSetsFollowTheSystemDatabase) {
  struct Row {
    int types;
    std::vector<size_t> sizes;
  } rows[] = {
      {15, std::vector<size_t>(10, 0)},
      {16, {7, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
      {20, {7, 7, 7, 7, 7, 7, 0, 0, 0, 0}},
      {24, std::vector<size_t>(10, 7)},
  };
  // Set i takes its length from the data count of system database type 14 + i. With 16 types, sets
  // 0 and 1 (types 14 and 15) get 7 slots each, and 24 types cover all ten. Giving type 17 two
  // rows sizes set 3 to 2.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.types);
    SystemDatabase = MakeDatabase(r.types, 7, kSystemDatabaseKind);
    ResetVariableStore();
    ASSERT_EQ(LiveVariables.variableSets.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(LiveVariables.variableSets[i].size(), r.sizes[i]) << i;
  }
  SystemDatabase.SetDataCount(17, 2);
  ResetVariableStore();
  EXPECT_EQ(LiveVariables.variableSets[3].size(), 2u);
}

TEST_F(DatabaseCellsTest, ReadsAndWritesByDatabase) {
  // Database ids are base + type × 1000000 + data × 100 + field: 1000000000 + 1 × 1000000 + 2 ×
  // 100 + 0 is user type 1, data 2, field 0.
  SetVariable(1000000000 + 1 * 1000000 + 2 * 100 + 0, 11);
  SetVariable(1100000000 + 0 * 1000000 + 4 * 100 + 0, 22);
  SetVariable(1300000000 + 1 * 1000000 + 1 * 100 + 0, 33);
  EXPECT_EQ(UserDatabase.ReadInt(1, 2, 0), 11);
  EXPECT_EQ(VariableDatabase.ReadInt(0, 4, 0), 22);
  EXPECT_EQ(SystemDatabase.ReadInt(1, 1, 0), 33);
  EXPECT_EQ(GetVariable(1000000000 + 1 * 1000000 + 2 * 100 + 0), 11);
  EXPECT_EQ(GetVariable(1100000000 + 4 * 100), 22);
  EXPECT_EQ(GetVariable(1300000000 + 1 * 1000000 + 1 * 100), 33);
  SetStringVariable(1300000000 + 1 * 1000000 + 1 * 100 + 1, "sys");
  EXPECT_EQ(GetStringVariable(1300000000 + 1 * 1000000 + 1 * 100 + 1), "sys");
  // On an integer database field IntPointer returns the database's own cell; on the text field it
  // returns null.
  EXPECT_EQ(LiveVariables.IntPointer(1100000000 + 4 * 100, -1), VariableDatabase.IntCell(0, 4, 0));
  EXPECT_EQ(LiveVariables.IntPointer(1100000000 + 4 * 100 + 1, 0), nullptr);
}

TEST_F(DatabaseCellsTest, WritesGrowTheDataCountReadsOnlyForOldGameData) {
  // Writing data 15 grows type 0 from 10 rows to 16. Reads grow it only for old game data: at 319
  // reading data 30 changes nothing, at 318 it makes 31, and a string read of data 40 makes 41.
  SetVariable(1100000000 + 15 * 100, 1);
  EXPECT_EQ(VariableDatabase.DataCount(0), 16);
  EXPECT_EQ(GetVariable(1100000000 + 15 * 100), 1);
  GameDataVersion = 319;
  EXPECT_EQ(GetVariable(1100000000 + 30 * 100), 0);
  GetStringVariable(1100000000 + 30 * 100 + 1);
  EXPECT_EQ(VariableDatabase.DataCount(0), 16);
  GameDataVersion = 318;
  GetVariable(1100000000 + 30 * 100);
  EXPECT_EQ(VariableDatabase.DataCount(0), 31);
  GetStringVariable(1100000000 + 40 * 100 + 1);
  EXPECT_EQ(VariableDatabase.DataCount(0), 41);
  SetStringVariable(1100000000 + 50 * 100 + 1, "t");
  EXPECT_EQ(VariableDatabase.DataCount(0), 51);
}

TEST_F(DatabaseCellsTest, WrongKindOfFieldIsRefused) {
  struct Row {
    int32_t id;
    bool text;
    const char* message;
  } rows[] = {
      {1000000000 + 1, false, "ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"},
      {1100000000 + 1, false, "可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"},
      {1300000000 + 1, false, "システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"},
      {1000000000, true, "ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"},
      {1100000000, true, "可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました"},
      {1300000000, true, "システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"},
  };
  // Each row writes the wrong kind into a field: the report's first line names the database and
  // value kind, and its last line gives 格納先 and the target id.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    ReportWatch watch;
    if (r.text) SetStringVariable(r.id, "x");
    else SetVariable(r.id, 5);
    EXPECT_EQ(watch.Text().substr(0, watch.Text().find('\n')), r.message);
    EXPECT_EQ(watch.Text().substr(watch.Text().rfind('\n') + 1), "格納先 " + std::to_string(r.id));
  }
}

TEST_F(DatabaseCellsTest, AGivenVariableDatabaseTakesThePlaceOfTheLiveOne) {
  Database snapshot = MakeDatabase(1, 2);
  // A given database replaces VariableDatabase for that call: the snapshot grows from 2 rows to 6
  // while the live cell stays 0, and refusals still name 可変DB.
  SetVariable(1100000000 + 5 * 100, 8, &snapshot);
  EXPECT_EQ(snapshot.DataCount(0), 6);
  EXPECT_EQ(GetVariable(1100000000 + 5 * 100, &snapshot), 8);
  EXPECT_EQ(VariableDatabase.ReadInt(0, 5, 0), 0);
  GameDataVersion = 300;
  GetVariable(1100000000 + 9 * 100, &snapshot);
  EXPECT_EQ(snapshot.DataCount(0), 6);  // a given database is read as it is
  SetStringVariable(1100000000 + 1 * 100 + 1, "snap", &snapshot);
  EXPECT_EQ(GetStringVariable(1100000000 + 1 * 100 + 1, &snapshot), "snap");
  ReportWatch watch;
  SetVariable(1100000000 + 1, 1, &snapshot);
  EXPECT_NE(watch.Text().find("可変DB"), std::string::npos);
}

TEST_F(DatabaseCellsTest, MissingTypesAndFields) {
  ReportWatch watch;
  // A write to a missing type reports through the database and changes no cell.
  SetVariable(1000000000 + 5 * 1000000, 3);
  EXPECT_TRUE(watch.Reported());
  EXPECT_EQ(UserDatabase.TypeCount(), 2);
  // A field index beyond the two fields neither adds a field nor stores a value.
  SetVariable(1000000000 + 2 * 100 + 50, 3);
  EXPECT_EQ(GetVariable(1000000000 + 2 * 100 + 50), 0);
  EXPECT_EQ(UserDatabase.FieldCount(0), 2);
}

TEST_F(DatabaseCellsTest, NumericIdsFollowTheFieldCodes) {
  EXPECT_TRUE(IsNumericVariableId(1000000000 + 2 * 100 + 0));
  EXPECT_FALSE(IsNumericVariableId(1000000000 + 2 * 100 + 1));
  EXPECT_FALSE(IsNumericVariableId(1000000000 + 2 * 100 + 2));
  // A missing type (7 of 2) is not numeric, while a data index past the row count (9999) is.
  EXPECT_FALSE(IsNumericVariableId(1000000000 + 7 * 1000000));
  EXPECT_TRUE(IsNumericVariableId(1100000000 + 9999 * 100));
  EXPECT_FALSE(IsNumericVariableId(1300000000 + 1 * 1000000 + 1));
  EXPECT_TRUE(IsNumericVariableId(1200000000 + 1));
}

}  // namespace

#include "foundation/debug_text.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/processing_location.h"

namespace {

// Opens the debug window in test play so that watched writes are logged to DebugText, which
// Watched reads back as UTF-8.
class ValueWatchTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    TestPlayFlag = 1;
    DebugWindowOpen = 1;
    DebugText.clear();
  }
  void TearDown() override { ResetGameState(); }
  std::string Watched() const { return WideToUtf8(DebugText.c_str()); }
};

TEST_F(ValueWatchTest, WatchedWritesLeaveALineEvenWhenRefused) {
  // Watched ids log an "id = value" line on each write, refused writes included, and text such as
  // 50%s appears literally; an unwatched id adds nothing.
  ValWatchList[2000000 + 5] = 1;
  ValWatchList[2000000 + 150] = 1;
  ValWatchList[3000000 + 2] = 1;
  SetVariable(2000000 + 5, 7);
  EXPECT_NE(Watched().find("2000005 = 7"), std::string::npos) << Watched();
  SetVariable(2000000 + 150, 9);  // beyond the set: refused, still watched
  EXPECT_NE(Watched().find("2000150 = 9"), std::string::npos) << Watched();
  SetStringVariable(3000000 + 2, "50%s");
  EXPECT_NE(Watched().find("3000002 = 50%s"), std::string::npos) << Watched();
  DebugText.clear();
  SetVariable(2000000 + 6, 1);
  EXPECT_TRUE(DebugText.empty());
}

}  // namespace
