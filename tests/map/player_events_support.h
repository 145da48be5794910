// A 20 x 15 map with a player at rest and events that hold a page with a trigger, for the
// player's and the events' tests.
#pragma once

#include <memory>

#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "map/character_settings.h"
#include "map/game_event.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "map/map_test_support.h"
#include "sound_input/input.h"

class PlayerEventsTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ChipSize = 32;
    FrameUnit = 1;
    MakeMap(20, 15);
    GameDataVersion = 350;
    ResetVariableStore();
    GamePlayer = Game_Player();
    PlaceAtRest(GamePlayer, 10, 10);
    InputState = InputStateRecord{};
  }
  static void PlaceAtRest(Game_Character& c, int x, int y) {
    c.x = x;
    c.y = y;
    c.realX = x * ChipSize * 2;
    c.realY = y * ChipSize * 2;
  }
  // An event at half tile (x, y) whose page has the trigger and the option bytes given.
  Game_Event& AddEvent(int id, int x, int y, int trigger, bool graphic = true, ByteList options = {0, 0, 0}) {
    Game_Event& e = GameMap.events.emplace_back();
    e.id = e.data.id = id;
    PlaceAtRest(e, x, y);
    if (graphic) e.graphicName = "ev.png";
    e.trigger = trigger;
    e.pageIndex = e.appliedPageIndex = 0;
    e.page.extraSettings = options;
    EventCommandList list(2);
    list.back().args = {kEndOfListCode};
    e.commands = std::make_shared<const EventCommandList>(list);
    GameMap.RebuildEventIndexes();
    return e;
  }
  static void SetByte(size_t i, int v) { *GameBasicSettings.byteFields[i] = static_cast<int8_t>(v); }
};
