// The map-setting list of the extended command (sub-command 20): its texts, what they
// store, when the tile map is to be rebuilt, and the reset with the game objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/game_state_reset.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/map_setting_list.h"
#include "map/map_change_flags.h"
#include "support/event_world.h"

namespace {

// Reports are matched by substring, so further text such as the operand may follow these.
constexpr const char* kNoArrow = "[MapSetting Error] Not found \"=>\"";
constexpr const char* kTooLarge = "[MapSetting Error] Number too large";

class MapSettingListTest : public EventWorldTest {
 protected:
  // Calls the handler registered for code 10001 directly with sub-command 20, without running an
  // event, and requires it to return true.
  void Run(const std::string& operand) {
    command_.args = {10001, 20};
    command_.strings = {operand};
    // The handler reads the command through currentCommand, which points at the member command_.
    in_.currentCommand = &command_;
    const CommandRow& row = FindCommandRow(10001);
    ASSERT_NE(row.handler, nullptr);
    EXPECT_TRUE(row.handler(in_));
  }
  Game_EventInterpreter in_;
  EventCommand command_;
};

// Compares all five fields of an entry.
bool SameEntry(const MapSettingEntry& a, const MapSettingEntry& b) {
  return a.imageName == b.imageName && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
         a.frameCount == b.frameCount && a.frameTicks == b.frameTicks;
}

TEST_F(MapSettingListTest, OneTextEachFromAnEmptyList) {
  // Entry number n is stored at index n + 1, so the list grows to n + 2 entries: "name=>3,…" gives
  // 5 entries with the entry at index 4, and 9998, the largest number accepted, gives 10000.
  struct Case {
    std::string operand;
    size_t size;            // the list's length afterwards (0: nothing stored)
    MapSettingEntry entry;  // the entry at size - 1 when something was stored
    const char* report;     // nullptr: nothing reported
  } cases[] = {
      {"name=>3,10,20/4,8", 5, {"name", 10, 20, 4, 8}, nullptr},   // entry 3 at position 4
      {"name=>3,10,20", 5, {"name", 10, 20, 1, 1}, nullptr},       // no "/": frames and ticks 1
      {"a=>1,5,6/7", 3, {"a", 5, 6, 7, 1}, nullptr},                // no ticks
      {"a=>2,1,2/0,-3", 4, {"a", 1, 2, 1, 1}, nullptr},             // at least 1 each
      {"a=>1,2", 3, {"a", 2, 2, 1, 1}, nullptr},                    // the second field read twice
      {" x => 1,2", 3, {" x ", 2, 2, 1, 1}, nullptr},              // the number after blanks
      {"=>9998,1,2/3,4", 10000, {"", 1, 2, 3, 4}, nullptr},         // the largest number
      {"n=>1,2147483648,-2147483649/2147483647,4", 3, {"n", INT32_MAX, INT32_MIN, INT32_MAX, 4}, nullptr},
      {"name=>0,1,2/3,4", 0, {}, nullptr},
      {"name=>-4,1,2/3,4", 0, {}, nullptr},
      {"name=>x", 0, {}, nullptr},
      {"name=>", 0, {}, nullptr},
      {"RESET ", 0, {}, kNoArrow},
      {"reset", 0, {}, kNoArrow},
      {"name", 0, {}, kNoArrow},
      {"", 0, {}, kNoArrow},
      {"name=>9999,1,2", 0, {}, kTooLarge},
      {"name=>100000,1,2/3,4", 0, {}, kTooLarge},
      {"name=>2147483647,1,2/3,4", 0, {}, kTooLarge},
      {"name=>99999999999999999999,1", 0, {}, kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    // The list and the flag are cleared so that each row starts from an empty list.
    MapSettingList.clear();
    TilesetChanged = false;
    // Reports from earlier rows stay in the log, so only the ones added by this row are counted.
    const size_t before = Reports().size();
    Run(c.operand);
    ASSERT_EQ(MapSettingList.size(), c.size);
    // The tile map is marked for rebuilding exactly when something was stored.
    EXPECT_EQ(TilesetChanged, c.size != 0);
    if (c.size) {
      EXPECT_TRUE(SameEntry(MapSettingList.back(), c.entry));
      // Every position before the stored one must hold a default entry, so the gaps a larger
      // number opens are filled with defaults.
      for (size_t p = 0; p + 1 < c.size; ++p) EXPECT_TRUE(SameEntry(MapSettingList[p], MapSettingEntry{})) << p;
    }
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), before + (c.report ? 1 : 0));
    if (c.report) EXPECT_NE(reports.back().find(c.report), std::string::npos) << reports.back();
    // Comparing the pointers is enough because the rows use the kTooLarge constant itself.
    if (c.report == kTooLarge) EXPECT_NE(reports.back().find(c.operand), std::string::npos) << "the operand is shown";
  }
}

TEST_F(MapSettingListTest, LaterTextsOverwriteAndResetEmpties) {
  Run("far=>5,1,1/1,1");
  Run("near=>2,7,8/9,10");
  ASSERT_EQ(MapSettingList.size(), 7u) << "a smaller number does not shrink the list";
  EXPECT_TRUE(SameEntry(MapSettingList[3], {"near", 7, 8, 9, 10}));
  // A later text for entry 2 overwrites only index 3 and leaves entry 5 at index 6.
  Run("again=>2,0,0");
  EXPECT_EQ(MapSettingList[3].imageName, "again");
  EXPECT_EQ(MapSettingList[6].imageName, "far");

  TilesetChanged = false;
  // Entry 0 stores nothing, and "RESET" with no trailing blank empties the list, unlike "RESET "
  // and "reset", which are reported in the table above.
  Run("name=>0,1,2/3,4");
  Run("RESET");
  EXPECT_TRUE(MapSettingList.empty());
  EXPECT_FALSE(TilesetChanged) << "neither the reset nor entry 0 rebuilds the tile map";
}

TEST_F(MapSettingListTest, ExpandsItsTextAndGoesWithTheGameObjects) {
  SetStringVariable(3000001, "tree");
  // \s[1] is expanded before parsing, here to the text put in 3000001, so the stored name is
  // "tree".
  Run("\\s[1]=>1,3,4");
  ASSERT_EQ(MapSettingList.size(), 3u);
  EXPECT_EQ(MapSettingList[2].imageName, "tree");
  // Resetting the state for play clears the list along with the other game objects.
  ResetGameState(/*playOnly=*/true);
  EXPECT_TRUE(MapSettingList.empty());
}

}  // namespace
