// A map event's own route that walks toward the player: blocked by them, an event-touch
// event touches them from game data 340 on, for the steps toward a target, the path codes
// and the following of a path's target alike.
#include <gtest/gtest.h>

#include "gamedata/frame_state.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "map/character_settings.h"
#include "map/game_event.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "support/event_world.h"

namespace {

using testsupport::AddToVariable;
using testsupport::Commands;
using testsupport::Var;

class EventRouteTouchTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    RegisterCommandHandler(121, AddToVariable);
    ChipSize = 32;
    FrameUnit = 1;
    OpenMap(20, 15);
    *GameBasicSettings.byteFields[kSettingMoveDirections] = 4;
    GamePlayer.graphicName = "hero.png";
    AtRest(GamePlayer);
    ASSERT_TRUE(GameMap.BuildPassageGrid(false, 0, 0, kWholeMap, kWholeMap));
  }
  static void AtRest(Game_Character& c) {
    c.realX = c.x * ChipSize * 2;
    c.realY = c.y * ChipSize * 2;
  }
};

TEST_F(EventRouteTouchTest, AnEventWalkingItsRouteIntoThePlayerTouchesThemFrom340On) {
  // The player stands on half tile (10, 10), tile (5, 5); the event one whole-tile step to
  // their left.
  struct Case {
    const char* name;
    MoveCommand command;
    bool followTarget;  // the path's target is set already: the route follows it
  };
  const Case cases[] = {
      {"toward an event beyond the player (53)", {53, {6}, {}}, false},
      {"toward the player's tile (54)", {54, {5, 5}, {}}, false},
      {"along a path (59)", {59, {5, 5}, {}}, false},
      {"one step of a path (159)", {159, {5, 5}, {}}, false},
      {"following the path's target beyond the player", {59, {7, 5}, {}}, true},
  };
  for (const Case& c : cases) {
    for (int version : {350, 339}) {
      SCOPED_TRACE(testing::Message() << c.name << ", version " << version);
      GameDataVersion = version;
      GameMap.events.clear();
      GameMap.eventIndexById.clear();
      ::SetVariable(Var(1), 0);
      StartWorld();
      AddEvent(6, Commands().List(), 0, 12, 10);  // beyond the player
      Game_Event& e = AddEvent(5, Commands().Add({121, Var(1), 1}).List(), 4, 8, 10);
      e.graphicName = "ev.png";
      e.stepLength = 2;
      AtRest(e);
      e.moveRoute.commands = {c.command};
      if (c.followTarget) {
        int nx = 0, ny = 0;
        ASSERT_TRUE(e.UpdateTargetMove(1, 7, 5, 0, nx, ny));
      }
      e.RunEventMoveRoute();
      EXPECT_EQ(e.x, 8) << "the player blocks the step";
      Frames(1);
      EXPECT_EQ(::GetVariable(Var(1)), version >= 340 ? 1 : 0) << "the touched page's list ran";
    }
  }
}

}  // namespace
