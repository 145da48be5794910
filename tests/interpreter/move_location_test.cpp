// The move command: placing a character, transferring the player, locations of the system
// database, and a transfer that waits for the one before it.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "display/screen.h"
#include "gamedata/database.h"
#include "interpreter/command_families.h"
#include "map/game_character.h"
#include "map/game_player.h"
#include "map/map_transfer.h"
#include "support/event_world.h"

namespace {

using testsupport::Commands;
using testsupport::Var;

class MoveLocationTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    RegisterMapCommands();
    GameMap.mapWidth = 20;
    GameMap.mapHeight = 15;
    GameMap.mapId = 3;
    GamePlayer.direction = 2;
  }
  // Back to an empty map and no request, for the next row of a table.
  void Fresh() {
    GameMap.events.clear();
    GameMap.eventIndexById.clear();
    MapEventExtrasById.clear();
    MapTransfer.pending = false;
    GamePlayer.direction = 2;
  }
  // Runs the list as map event 1 for the given frames.
  void Run(const EventCommandList& list, int frames = 1) {
    AddEvent(1, list, 0, 4, 4).startFlag = true;
    StartWorld();
    Frames(frames);
  }
};

TEST_F(MoveLocationTest, PlayerTransfers) {
  struct Case {
    const char* name;
    std::vector<int32_t> command;
    std::optional<int32_t> variable1;  // Var(1) before the run
    int mapId, x, y, direction;
  };
  const Case cases[] = {
      {"whole tiles, map -1 is this map", {130, -1, 3, 4, -1}, {}, 3, 6, 8, 2},
      {"another map", {130, -1, 3, 4, 7}, {}, 7, 6, 8, 2},
      {"half tiles", {130, -1, 3, 4, 7, 1}, {}, 7, 3, 4, 2},
      {"direction 5 keeps the facing", {130, -1, 3, 4, 7, 0, 5}, {}, 7, 6, 8, 2},
      {"direction 0 keeps the facing", {130, -1, 3, 4, 7, 0, 0}, {}, 7, 6, 8, 2},
      {"direction 9 turns the player", {130, -1, 3, 4, 7, 0, 9}, {}, 7, 6, 8, 9},
      {"a variable holding -2 stays on this map", {130, Var(1), 3, 4, 7}, -2, 3, 6, 8, 2},
      {"positions from variables double in 64 bits", {130, -1, Var(1), Var(1), 7}, INT32_MAX / 2 + 10, 7,
       INT32_MAX, INT32_MAX, 2},
      {"negative positions too", {130, -1, Var(1), 0, 7}, INT32_MIN / 2 - 10, 7, INT32_MIN, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.variable1) LiveVariables.SetVariable(Var(1), *c.variable1);
    EventCommandList list = Commands().List();
    list.insert(list.begin(), EventCommand{});
    list.front().args = c.command;
    Run(list);
    EXPECT_TRUE(MapTransfer.pending);
    EXPECT_EQ(MapTransfer.mapId, c.mapId);
    EXPECT_EQ(MapTransfer.x, c.x);
    EXPECT_EQ(MapTransfer.y, c.y);
    EXPECT_EQ(MapTransfer.direction, c.direction);
    EXPECT_EQ(GamePlayer.direction, c.direction);
  }
}

TEST_F(MoveLocationTest, DatabaseLocationTransfers) {
  SystemDatabase.SetTypeCount(8);
  ASSERT_TRUE(SystemDatabase.AppendFields(7, {1, 1, 1}, 3, {0, 0, 0}));
  SystemDatabase.SetDataCount(7, 3);
  SystemDatabase.WriteInt(7, 2, 0, 5);
  SystemDatabase.WriteInt(7, 2, 1, Var(2));  // the X field names a variable
  SystemDatabase.WriteInt(7, 2, 2, 9);
  LiveVariables.SetVariable(Var(2), 11);
  Run(Commands().Add({130, -10001, 2, 0, 0}).List());
  EXPECT_TRUE(MapTransfer.pending);
  EXPECT_EQ(MapTransfer.mapId, 5);
  EXPECT_EQ(MapTransfer.x, 22);
  EXPECT_EQ(MapTransfer.y, 18);
}

TEST_F(MoveLocationTest, PlacesCharacters) {
  // The running event (literal -2) in whole tiles; party member 1 by a variable holding its
  // character code, turned right.
  LiveVariables.SetVariable(Var(1), -3);
  Run(Commands().Add({130, -2, 2, 3}).Add({130, Var(1), 5, 1, 0, 0, 6}).List());
  const Game_Character* event = MapEventCharacter(MapEventIndex(1));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->x, 4);
  EXPECT_EQ(event->y, 6);
  EXPECT_EQ(GamePlayer.party[0].x, 10);
  EXPECT_EQ(GamePlayer.party[0].y, 2);
  EXPECT_EQ(GamePlayer.party[0].direction, 6);
  EXPECT_FALSE(MapTransfer.pending);
  EXPECT_EQ(MoveOriginLocation.mapEventId, 1);
  EXPECT_EQ(MoveOriginLocation.line, 1);
}

TEST_F(MoveLocationTest, PlacesByVariableTargetInHalfTiles) {
  LiveVariables.SetVariable(Var(1), 1);  // map event 1
  Run(Commands().Add({130, Var(1), 5, 7, 0, 1, 5}).List());
  const Game_Character* event = MapEventCharacter(MapEventIndex(1));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->x, 5);
  EXPECT_EQ(event->y, 7);
  EXPECT_EQ(event->direction, 2);  // 5 is no facing
}

TEST_F(MoveLocationTest, TargetsThatEndTheCommand) {
  for (int32_t code : {-1000, -5000, 99}) {  // a code of -1000 or less; an event that does not exist
    SCOPED_TRACE(code);
    Fresh();
    LiveVariables.SetVariable(Var(1), code);
    Run(Commands().Add({130, Var(1), 1, 1, 4}).Add({130, -1, 2, 2, 4}).List());
    EXPECT_TRUE(MapTransfer.pending);  // the next command ran
    EXPECT_EQ(MapTransfer.x, 4);
  }
}

TEST_F(MoveLocationTest, SecondTransferWaitsForTheFirst) {
  Run(Commands().Add({130, -1, 1, 1, 4}).Add({130, -1, 2, 2, 5}).List(), 3);
  EXPECT_EQ(MapTransfer.mapId, 4);  // still the first: it was not carried out
  EXPECT_EQ(MapTransfer.x, 2);
  MapTransfer.pending = false;    // the map scene carries it out
  Frames(2);
  EXPECT_TRUE(MapTransfer.pending);
  EXPECT_EQ(MapTransfer.mapId, 5);
  EXPECT_EQ(MapTransfer.x, 4);
}

TEST_F(MoveLocationTest, TransferWaitsForARunningTransition) {
  Screen.TransitionRunning = 1;
  Run(Commands().Add({130, -1, 1, 1, 4}).List(), 2);
  EXPECT_FALSE(MapTransfer.pending);
  Screen.TransitionRunning = 0;
  Frames(1);
  EXPECT_TRUE(MapTransfer.pending);
}

TEST_F(MoveLocationTest, PlacementOutsideTheMapNamesTheCommand) {
  testsupport::RecordedReports().clear();
  Run(Commands().Add({130, -2, 25, 3}).List());
  const Game_Character* event = MapEventCharacter(MapEventIndex(1));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->x, 38);  // tile 19
  ASSERT_FALSE(Reports().empty());
  EXPECT_NE(Reports().back().find("MapEv 1 Line 0"), std::string::npos);
}

}  // namespace
