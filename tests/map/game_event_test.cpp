// Map events: pages applied, the erase fade, parallel lists, contact starts.
#include <gtest/gtest.h>

#include <optional>

#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/event_runner.h"
#include "map/game_event.h"
#include "support/event_world.h"

namespace {

using testsupport::AddToVariable;
using testsupport::Commands;
using testsupport::Var;

// Builds a page with the given trigger and list, and only its first condition slot filled.
EventPage Page(uint8_t trigger, EventCommandList list, uint8_t op = 0, int32_t left = 0, int32_t right = 0) {
  EventPage p;
  p.trigger = trigger;
  p.commands = std::move(list);
  p.conditionOps = {op, 0, 0, 0};
  p.conditionLeft = {left, 0, 0, 0};
  p.conditionRight = {right, 0, 0, 0};
  return p;
}

class GameEventTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    RegisterCommandHandler(121, AddToVariable);
    OpenMap(20, 15);
  }
  // The id is mapped to the current size before the emplace, so the map points at the new event.
  // The returned reference stays valid while more events are added, because an append moves no
  // event.
  Game_Event& Place(int id, std::vector<EventPage> pages, int tx, int ty) {
    MapEventData d;
    d.id = id;
    d.x = tx;
    d.y = ty;
    d.pages = std::move(pages);
    GameMap.eventIndexById[id] = static_cast<int>(GameMap.events.size());
    GameMap.events.emplace_back(GameMap.mapId, d);
    return GameMap.events.back();
  }
};

TEST_F(GameEventTest, PageSwitchAppliesGraphicTriggerAndList) {
  EventPage second = Page(3, Commands().Add({121, Var(1), 1}).List(), 0x21, Var(2), 1);
  second.graphicName = "hero.png";
  second.facing = 6;
  Game_Event& e = Place(5, {Page(0, Commands().List()), second}, 2, 3);
  EXPECT_EQ(e.pageIndex, 0);
  // Tile 2 is placed at x 4, since positions are kept in half tiles.
  EXPECT_EQ(e.x, 4);
  // Building the event does not count as a page refresh.
  EXPECT_EQ(e.pageRefreshCount, 0);
  ::SetVariable(Var(2), 1);
  e.RefreshPage(0);
  EXPECT_EQ(e.pageIndex, 1);
  EXPECT_EQ(e.trigger, 3);
  EXPECT_EQ(e.graphicName, "hero.png");
  EXPECT_EQ(e.direction, 6);
  ASSERT_EQ(e.commands->size(), 3u);  // the page's two commands and the end
  EXPECT_EQ(e.commands->back().args[0], kEndOfListCode);
}

TEST_F(GameEventTest, TheReloadsPageRefreshKeepsWhatTheSaveRestored) {
  // A loaded event holds its saved graphic and settings; the reload's refresh chooses the
  // page again and takes only its facing (and route) from it.
  EventPage page = Page(0, {});
  page.graphicName = "page.png";
  page.opacity = 200;
  page.facing = 8;
  for (bool reload : {true, false}) {
    SCOPED_TRACE(reload);
    GameMap.events.clear();
    GameMap.eventIndexById.clear();
    Game_Event& e = Place(5, {page}, 2, 3);
    e.SetGraphic("saved.png");
    e.opacity = 40;
    e.direction = 2;
    // Clearing both indices makes the refresh treat the chosen page as new.
    e.pageIndex = e.appliedPageIndex = -1;
    {
      // The scope exists only in the reload case. Leaving the block destroys it, and the check
      // below then sees the flag cleared.
      std::optional<ReloadPageRefreshScope> scope;
      if (reload) scope.emplace();
      e.RefreshPage(0);
    }
    EXPECT_FALSE(ReloadPageRefresh);
    EXPECT_EQ(e.pageIndex, 0);
    EXPECT_EQ(e.graphicName, reload ? "saved.png" : "page.png");
    EXPECT_EQ(e.opacity, reload ? 40 : 200);
    EXPECT_EQ(e.direction, 8);
  }
}

// At version 323, a running erase fade keeps page 0 even though page 1 now holds. At 322 the same
// refresh switches to page 1.
TEST_F(GameEventTest, EraseFadePinsThePage) {
  GameDataVersion = 323;
  Game_Event& e = Place(5, {Page(0, {}), Page(0, {}, 0x21, Var(2), 1)}, 2, 3);
  e.eraseFadeLeft = 10;
  e.eraseFadeTotal = 10;
  ::SetVariable(Var(2), 1);
  e.RefreshPage(0);
  EXPECT_EQ(e.pageIndex, 0);
  GameDataVersion = 322;
  e.RefreshPage(0);
  EXPECT_EQ(e.pageIndex, 1);
}

// Trigger 2 runs the list in parallel. Command 121 adds 1 to Var(1), and command 180 with 600 then
// holds the interpreter, so the second update changes nothing.
TEST_F(GameEventTest, ParallelPageRestartsAtLineZeroAfterAPageChange) {
  const EventCommandList list = Commands().Add({121, Var(1), 1}).Add({180, 600}).List();
  StartWorld();
  Game_Event& e = Place(5, {Page(2, list), Page(2, list, 0x21, Var(2), 1)}, 2, 3);
  LiveEventRunner().UpdateEvent(e);

  EXPECT_EQ(::GetVariable(Var(1)), 1);
  ::SetVariable(Var(1), 0);
  LiveEventRunner().UpdateEvent(e);  // waiting
  EXPECT_EQ(::GetVariable(Var(1)), 0);
  ::SetVariable(Var(2), 1);
  e.RefreshPage(0);
  LiveEventRunner().UpdateEvent(e);  // a fresh interpreter runs line 0 again
  EXPECT_EQ(::GetVariable(Var(1)), 1);
}

// Trigger 1 sets startFlag at placement only when the page has commands.
TEST_F(GameEventTest, AnAutoRunPageSetsTheStartFlagAndAnEmptyOneDoesNot) {
  Game_Event& e = Place(5, {Page(1, Commands().Add({121, Var(1), 1}).List())}, 1, 1);
  EXPECT_TRUE(e.startFlag);
  Game_Event& empty = Place(6, {Page(1, {})}, 1, 1);
  EXPECT_FALSE(empty.startFlag);
}

TEST_F(GameEventTest, AListReplacedWhileRunningStaysAlive) {
  Game_Event& e = Place(5, {Page(0, Commands().Add({180, 600}).List()), Page(0, {}, 0x21, Var(2), 1)}, 1, 1);
  StartWorld();
  Game_EventInterpreter& root = RootInterpreter();
  // The root interpreter starts on the event's current list. Its address is kept to follow the
  // list after the refresh replaces it.
  root.Start(*e.commands, 5, -1, 5, 0);
  const EventCommandList* running = e.commands.get();
  ::SetVariable(Var(2), 1);
  e.RefreshPage(0);
  EXPECT_NE(e.commands.get(), running);
  LiveEventRunner().UpdateEvent(e);
  // The replaced list is kept in retiredCommands while the root still runs it. The update after
  // EndEvent releases it.
  ASSERT_EQ(e.retiredCommands.size(), 1u);  // the root still runs it
  EXPECT_EQ(e.retiredCommands[0].get(), running);
  root.EndEvent();
  LiveEventRunner().UpdateEvent(e);
  EXPECT_TRUE(e.retiredCommands.empty());
}

}  // namespace
