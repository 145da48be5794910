// The demo game run in process through the scene loop, once with the common events as the
// speed-up pass leaves them and once with their editor forms read back from the file: the
// counters its common events keep come out the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scene_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"
#include "gamedata/data_loader.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"

namespace {

constexpr int kFrames = 150;

struct DemoCounts {
  std::vector<int32_t> clock;   // seconds and minutes
  std::vector<int32_t> sample;  // the speed-up sample's counters (empty without it)
  int32_t tableCell = 0;        // XY array 50, cell (0, 0)
  int32_t tableRead = 0;        // what the sample read back from that cell
  int32_t price = 0;            // the item price it read by names
  std::vector<int32_t> codes;   // the codes its commands run as
};

int FindCommonEvent(const std::string& name) {
  for (size_t i = 0; i < GameCommonEvents.Size(); ++i)
    if (GameCommonEvents.events[i].name == name) return static_cast<int>(i);
  return -1;
}

DemoCounts RunDemo(bool pass) {
  ResetGameState();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const std::string demo = std::string(PLAYER_BINARY_DIR) + "/demo/game";
  PlayerOptions o;
  std::string error;
  DemoCounts counts;
  if (!ParsePlayerArguments({demo}, "/", &o, &error)) {
    ADD_FAILURE() << error;
    return counts;
  }
  o.hiddenWindow = true;
  if (!RunStartup(o, &error)) {
    ADD_FAILURE() << error;
    return counts;
  }
  if (!pass) {
    CommonEventList fresh;
    EXPECT_TRUE(LoadCommonEventData(fresh, BasicDataPath("CommonEvent.dat")));
    for (size_t i = 0; i < GameCommonEvents.Size() && i < fresh.Size(); ++i)
      GameCommonEvents.events[i].commands = fresh.events[i].commands;
  }
  SceneLoopOptions loop;
  loop.frames = kFrames;
  bool shotFailed = false;
  RunSceneLoop(loop, &shotFailed);
  const auto& self = LiveVariables.commonSelfVariables;
  const int clock = FindCommonEvent("時計");
  if (clock >= 0 && static_cast<size_t>(clock) < self.size()) counts.clock = {self[clock][0], self[clock][1]};
  const int sample = FindCommonEvent("高速化の見本");
  if (sample >= 0 && static_cast<size_t>(sample) < self.size()) {
    counts.sample = {self[sample][2], self[sample][10]};
    counts.tableRead = self[sample][3];
    counts.price = self[sample][4];
    counts.tableCell = GetXYCellByNumber(50, 0, 0);
    for (const EventCommand& c : GameCommonEvents.events[static_cast<size_t>(sample)].commands)
      counts.codes.push_back(c.args.empty() ? 0 : c.args[0]);
  }
  ShutdownPlayer();
  ResetGameState();
  return counts;
}

TEST(SpeedupOnDemoGame, TheCommonEventsCountTheSameWithAndWithoutThePass) {
  const DemoCounts precompiled = RunDemo(true);
  const DemoCounts general = RunDemo(false);
  ASSERT_EQ(precompiled.clock.size(), 2u);
  EXPECT_GT(precompiled.clock[0] + precompiled.clock[1], 0);  // the clock ran
  EXPECT_EQ(precompiled.clock, general.clock);
  // The speed-up sample comes with the demo's part files.
  if (precompiled.sample.empty()) GTEST_SKIP() << "the demo has no speed-up sample";
  EXPECT_EQ(precompiled.codes, (std::vector<int32_t>{179, 210000, 255001, 498001, 255200, 250101, 111001, 401,
                                                     210000, 210000, 499, 180, -1}));
  EXPECT_GT(precompiled.sample[0] + precompiled.sample[1], 0);
  EXPECT_EQ(precompiled.sample, general.sample);
  // The database and XY-array forms: ten cell additions a frame, read back; the herb's
  // price read by names.
  EXPECT_GT(precompiled.tableCell, 0);
  EXPECT_EQ(precompiled.tableCell % 10, 0);
  EXPECT_EQ(precompiled.tableRead, precompiled.tableCell);
  EXPECT_EQ(precompiled.price, 10);
}

}  // namespace
