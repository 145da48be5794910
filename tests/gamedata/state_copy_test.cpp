// Copies of the live state (the kind a save snapshot makes) are independent of it.
#include <gtest/gtest.h>

#include "database_test_fixture.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/variables.h"
#include "gamedata_test_support.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"

namespace {

// GameStateTest::SetUp runs first, so StartGameDataTest starts the game data on top of the state
// the base fixture prepared.
class StateCopyTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGameDataTest();
  }
};

TEST_F(StateCopyTest, ChangedVariableStoreCopyLeavesTheLiveStoreAndRecord) {
  // Ten zeroed entries give a known size, so the check below shows whether the copy's resize to
  // 500 reached the live set.
  LiveVariables.variableSets[0].assign(10, 0);
  LiveVariables.SetVariable(2000000 + 3, 5);
  LiveVariables.SetStringVariable(3000000 + 1, "live");
  LiveVariables.SetSystemVariable(87, 12);

  // The copy carries the values, but its screenSound is bound to no record. System-variable writes
  // through it therefore cannot reach the live record, and live 87 stays 12.
  Game_Variables copy = LiveVariables;
  EXPECT_EQ(copy.GetVariable(2000000 + 3), 5);
  EXPECT_EQ(copy.screenSound.Record(), nullptr);  // a copy is bound to no record
  copy.SetVariable(2000000 + 3, 9);
  copy.SetStringVariable(3000000 + 1, "copy");
  copy.SetSystemVariable(87, 40);
  copy.variableSets[0].resize(500);

  EXPECT_EQ(LiveVariables.GetVariable(2000000 + 3), 5);
  EXPECT_EQ(LiveVariables.GetStringVariable(3000000 + 1), "live");
  EXPECT_EQ(LiveVariables.GetSystemVariable(87), 12);
  EXPECT_EQ(LiveVariables.variableSets[0].size(), 10u);

  // A copy bound to a record and slots of its own reads and writes those only.
  Game_ScreenSound record = LiveScreenSound;
  // The copy gets a record and slots of its own, copied from the live ones. Writes through it then
  // land there, and both 87 and 9 must stay unchanged in the live store.
  SystemSlots slots = LiveSystemSlots;
  copy.screenSound.Bind(&record, &slots);
  const int32_t liveMessageValue = LiveVariables.GetSystemVariable(9);
  copy.SetSystemVariable(87, 40);
  copy.SetSystemVariable(9, liveMessageValue + 7);
  EXPECT_EQ(copy.GetSystemVariable(87), 40);
  EXPECT_EQ(copy.GetSystemVariable(9), liveMessageValue + 7);
  EXPECT_EQ(LiveVariables.GetSystemVariable(87), 12);
  EXPECT_EQ(LiveVariables.GetSystemVariable(9), liveMessageValue);

  // Making the live store afresh keeps it bound to the live record and slots.
  LiveVariables = Game_Variables(Game_Variables::BeforeStartUp{});
  EXPECT_EQ(LiveVariables.screenSound.Record(), &LiveScreenSound);
  EXPECT_EQ(LiveVariables.screenSound.Slots(), &LiveSystemSlots);
}

TEST_F(StateCopyTest, ChangedDatabaseCopyLeavesTheLiveDatabases) {
  UserDatabase.kind = kUserDatabaseKind;
  SystemDatabase.kind = kSystemDatabaseKind;
  // The reads below rely on the values this helper sets up: data 1, field 0 holds 7; field 1 reads
  // empty; data 0 is named "d0"; and the type holds two data.
  dbtest::AddType(UserDatabase, "Items", {1, 2}, 2, {7, 0});
  BuildDatabaseNameIndex();

  // Each edit on the copy (an int, a string, a data name and the data count) must leave the live
  // database with its earlier value, while linked stays equal between the two.
  Database copy = UserDatabase;
  ASSERT_TRUE(copy.WriteInt(0, 1, 0, 99));
  ASSERT_TRUE(copy.WriteString(0, 1, 1, "copy"));
  ASSERT_TRUE(copy.SetDataName(0, 0, "renamed"));
  copy.SetDataCount(0, 20);

  EXPECT_EQ(UserDatabase.ReadInt(0, 1, 0), 7);
  EXPECT_EQ(UserDatabase.ReadString(0, 1, 1), "");
  EXPECT_EQ(UserDatabase.DataName(0, 0), "d0");
  EXPECT_EQ(UserDatabase.DataCount(0), 2);
  EXPECT_EQ(copy.linked, UserDatabase.linked);
}

TEST_F(StateCopyTest, ChangedBasicSettingsCopyLeavesTheLiveSettings) {
  const std::string title = *GameBasicSettings.GameTitle;
  const int tile = *GameBasicSettings.TileSize;
  // GameTitle, TileSize and shortFields point into the settings' own arrays. Writes through the
  // copy's pointers must land in the copy's arrays, not the live ones.
  BasicSettings copy = GameBasicSettings;
  *copy.GameTitle = "copy";
  *copy.TileSize = static_cast<int8_t>(tile + 8);
  *copy.shortFields[16] = 1234;
  // Resizing may move texts, so BindFields points the copy's fields at the new storage again, as
  // the last check confirms for GameTitle.
  copy.texts.resize(40);  // grows the arrays: the copy binds its own pointers again
  copy.BindFields();

  EXPECT_EQ(*GameBasicSettings.GameTitle, title);
  EXPECT_EQ(*GameBasicSettings.TileSize, tile);
  EXPECT_NE(*GameBasicSettings.shortFields[16], 1234);
  EXPECT_EQ(GameBasicSettings.GameTitle, &GameBasicSettings.texts[0]);
  EXPECT_EQ(copy.GameTitle, &copy.texts[0]);
}

TEST_F(StateCopyTest, ChangedInterpreterCopyLeavesTheLiveChain) {
  Game_EventInterpreter root;
  root.mapEventId = 5;
  root.line = 12;
  Game_EventInterpreter& child = root.CallChild();
  child.commonEventId = 30;
  child.line = 3;

  // Copying builds a new child whose parent is the copy. The live child keeps root as its parent.
  Game_EventInterpreter copy = root;
  ASSERT_NE(copy.child, nullptr);
  EXPECT_NE(copy.child.get(), root.child.get());
  EXPECT_EQ(copy.child->parent, &copy);
  copy.child->line = 40;
  // This grandchild exists only under the copy, so the live child must still have no child.
  copy.child->CallChild().commonEventId = 31;
  copy.line = 1;

  EXPECT_EQ(root.line, 12);
  EXPECT_EQ(child.line, 3);
  EXPECT_EQ(child.parent, &root);
  EXPECT_EQ(child.child, nullptr);
  // The stack lists the innermost call first. Callers show one below their stored line: root's 12
  // prints as 11 and the copy child's 40 prints as 39. The innermost call shows its own line.
  EXPECT_EQ(FormatEventCallStack(&child, true), "Common30 line3 <- \r\nEv5  line11");
  EXPECT_EQ(FormatEventCallStack(copy.child->child.get(), true),
            "Common31 line0 <- \r\nCommon30 line39 <- \r\nEv5  line0");

  // Assigned over, then moved: every child stays linked to the interpreter that owns it.
  copy = root;
  EXPECT_EQ(copy.child->parent, &copy);
  EXPECT_EQ(copy.child->child, nullptr);
  Game_EventInterpreter moved = std::move(copy);
  ASSERT_NE(moved.child, nullptr);
  EXPECT_EQ(moved.child->parent, &moved);
}

TEST_F(StateCopyTest, MapEventsStayPutAsEventsAreAdded) {
  // A pointer to event 1 is taken before 198 more events are added, and it must still reach the
  // same event with x = 3.
  AddMapEvent(1).x = 3;
  Game_Event* first = GameMap.FindEvent(1);
  for (int id = 2; id < 200; ++id) AddMapEvent(id);
  EXPECT_EQ(GameMap.FindEvent(1), first);
  EXPECT_EQ(first->x, 3);

  // A map copy has events of its own, so moving event 1 in the copy leaves the live event at x =
  // 3.
  Game_Map copy = GameMap;
  copy.FindEvent(1)->x = 8;
  EXPECT_EQ(first->x, 3);
}

}  // namespace
