// A small world for event tests: common events, a map with events, the player, the root
// interpreter reset as root; a command-list builder; a frame driver that runs the
// interpreters as the map-scene frame does; reports recorded, never waited on.
#pragma once

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/common_events.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variables.h"
#include "interpreter/event_frame.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/parallel_common_event.h"
#include "map/event_seams.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "support/game_state_fixture.h"

namespace testsupport {

// A stand-in for the variable command: adds args[2] to the variable args[1] (through the
// interpreter, so relative codes resolve).
inline bool AddToVariable(Game_EventInterpreter& in) {
  in.SetVariable(in.Arg(1), in.GetVariable(in.Arg(1)) + in.Arg(2));
  return true;
}

// One command at an indent.
inline EventCommand Cmd(IntList args, int indent = 0, StringList strings = {}) {
  EventCommand c;
  c.args = std::move(args);
  c.indent = static_cast<uint8_t>(indent);
  c.strings = std::move(strings);
  return c;
}

// Builds a command list: each Add appends one command; List() ends it with -1.
class Commands {
 public:
  Commands& Add(std::initializer_list<int32_t> args, int indent = 0, std::vector<std::string> strings = {}) {
    EventCommand c;
    c.args.assign(args);
    c.indent = static_cast<uint8_t>(indent);
    c.strings = std::move(strings);
    list_.push_back(std::move(c));
    return *this;
  }
  EventCommandList List() const {
    EventCommandList l = list_;
    l.emplace_back().args = {kEndOfListCode};
    return l;
  }
  EventCommandList Open() const { return list_; }  // without the end code

 private:
  EventCommandList list_;
};

inline std::vector<std::string>& RecordedReports() {
  static std::vector<std::string> reports;
  return reports;
}

// Variables used by the tests: numeric self variables 10 + n of common event 7.
constexpr int32_t Var(int n) { return 15000710 + n; }

}  // namespace testsupport

class EventWorldTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("events");
    GameFolder = folder_.string() + "/";
    saved_ = ReportHooks;
    ReportHooks.reportsDropped = [](bool) { return false; };
    ReportHooks.gameEnding = [] { return false; };
    ReportHooks.presentBox = [](const std::string& m, const std::string&, const std::string&) {
      testsupport::RecordedReports().push_back(m);
    };
    ReportHooks.waitForKey = [] {};
    GameDataVersion = 350;
    SceneNumber = 1;
    GameCommonEvents.SetCount(8);
    GameMap.mapId = 1;
    GamePlayer.x = 10;
    GamePlayer.y = 10;
    ResetVariableStore();
  }
  void TearDown() override {
    ReportHooks = saved_;
    GameStateTest::TearDown();
    testsupport::RemoveScratchFolder(folder_);
  }

  // Common event n with the list, trigger and return variable given.
  void SetCommon(int n, EventCommandList list, uint8_t trigger = 0x20, int returnVariable = -1) {
    CommonEvent& e = GameCommonEvents.events.at(static_cast<size_t>(n));
    e.commands = std::move(list);
    e.trigger = trigger;
    e.returnVariable = returnVariable;
  }
  // Map event `id` at half tile (x, y) with one page holding the list (which ends with -1)
  // and the trigger given; its page is active without a condition test.
  Game_Event& AddEvent(int id, EventCommandList list, uint8_t trigger = 0, int x = 0, int y = 0) {
    GameMap.eventIndexById[id] = static_cast<int>(GameMap.events.size());
    Game_Event& e = GameMap.events.emplace_back();
    e.id = id;
    e.x = x;
    e.y = y;
    e.data.id = id;
    e.data.pages.assign(1, EventPage{});
    e.data.pages[0].trigger = trigger;
    e.data.pages[0].commands = list;
    e.page = e.data.pages[0];
    e.pageIndex = e.appliedPageIndex = 0;
    e.trigger = trigger;
    e.commands = std::make_shared<const EventCommandList>(std::move(list));
    return e;
  }
  // A map of w x h tiles in one layer of the plain passable chip, no attributes or tags.
  static void OpenMap(int w, int h) {
    GameMap.mapWidth = w;
    GameMap.mapHeight = h;
    GameMap.mapData.layerCount = 1;
    GameMap.mapData.layers.assign(1, IntTable(w, IntList(h, 100000)));
    GameMap.chipAttributes.assign(64, 0);
    GameMap.chipTags.assign(64, 0);
  }
  // The root as start-up leaves it, with the parallel common events built.
  void StartWorld() { StartEventInterpreters(60); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) RunEventFrame();
  }
  // The reports so far, as the error log holds them (one entry per report).
  std::vector<std::string> Reports() {
    std::vector<std::string> out;
    std::ifstream log(ErrorLogPath(), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    const std::string separator = "--------------------\r\n";
    for (size_t at = 0, next; (next = all.find(separator, at)) != std::string::npos; at = next + separator.size())
      out.push_back(all.substr(at, next - at));
    return out;
  }

 private:
  std::filesystem::path folder_;
  ErrorReportHooks saved_;
};
