/*
 * Tests the default state and the small mutators of the game-data records: event pages, map
 * events, tilesets, common events and their lists, and map layers. Each test builds a record,
 * calls one method and asserts sizes, ids and cell values. The numbers here therefore fix the
 * constructor defaults and the rules for growing, shrinking and copying headers.
 */
#include <gtest/gtest.h>

#include <string>

#include "gamedata/records.h"
#include "map/map_file.h"
#include "messages/message_table.h"

TEST(RecordsTest, Defaults) {
  EventPage p;
  // A fresh page holds one command whose args are a single zero, while commandCount stays 0, so
  // the constructor does not keep the list and the count equal.
  ASSERT_EQ(p.commands.size(), 1u);
  EXPECT_EQ(p.commands[0].args, IntList{0});
  EXPECT_EQ(p.commandCount, 0);
  EXPECT_EQ(p.route.options, (std::array<uint8_t, 6>{0, 3, 3, 3, 3, 2}));
  MapEventData e(9);
  EXPECT_EQ(e.id, 9);
  EXPECT_EQ(e.pages.size(), 1u);
  EXPECT_EQ(e.pageCount, 1);
  Tileset t;
  // Default chip tags count up from 0 to 31, one per index, while all 32 attributes start at zero.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(t.chipTags[i], i);
  EXPECT_EQ(t.chipAttributes, IntList(32, 0));
  TilesetList list;
  EXPECT_EQ(list.Size(), 1u);
  // Indexing past the single default tileset throws std::out_of_range instead of reading past the
  // end.
  EXPECT_THROW(list[5], std::out_of_range);
}

TEST(RecordsTest, CommonEventResetKeepsOldCommandsBehindANewOne) {
  CommonEvent c;
  EXPECT_EQ(c.trigger, 0x20);
  EXPECT_EQ(c.conditionVariable, 2000000);
  EXPECT_EQ(c.returnVariable, -1);
  ASSERT_EQ(c.commands.size(), 1u);
  c.commands.resize(5);
  // Reset appends one fresh command instead of clearing the list, so 5 commands become 6.
  c.Reset();
  EXPECT_EQ(c.commands.size(), 6u);
}

TEST(RecordsTest, SetCountGrowsShrinksAndRenumbers) {
  CommonEventList list;
  list.events[0].name = "first";
  list.events[0].id = 9;
  list.SetCount(3);
  ASSERT_EQ(list.Size(), 3u);
  EXPECT_EQ(list[0].name, "first");
  // SetCount rewrites every id to its index, so the 9 written to entry 0 becomes 0, while the
  // names of kept entries survive.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i].id, i);
  list.SetCount(5);
  // Growing to 5 and then shrinking to 1 leaves entry 0 and its name untouched.
  list.SetCount(1);
  EXPECT_EQ(list.Size(), 1u);
  EXPECT_EQ(list[0].name, "first");
}

TEST(RecordsTest, AssignHeaderLeavesPages) {
  MapEventData a(1), b(2);
  b.name = std::string("b");
  b.pages.resize(3);
  // AssignHeader copies the name and id but not the pages, so a keeps its one page although b has
  // three.
  a.AssignHeader(b);
  EXPECT_EQ(a.name, "b");
  EXPECT_EQ(a.id, 2);
  EXPECT_EQ(a.pages.size(), 1u);
}

TEST(RecordsTest, ResizeLayersEmptiesTheHeaderAreaAndKeepsTheRest) {
  MapFileData m;
  m.layerCount = 3;
  m.ResizeLayers();
  ASSERT_EQ(m.layers.size(), 3u);
  for (auto& layer : m.layers) {
    // With the default header the layers come out as 20 columns of 15 cells, the same width and
    // height the default MapHeader test checks.
    ASSERT_EQ(layer.size(), 20u);
    for (auto& column : layer) EXPECT_EQ(column, IntList(15, kEmptyCell));
  }
  for (auto& layer : m.layers)
    for (auto& column : layer) std::fill(column.begin(), column.end(), 7);
  m.header.width = 10;
  m.header.height = 10;
  // After every cell is filled with 7 and the size set to 10x10, cell [9][9] inside the new area
  // is emptied. Cell [9][12] below the new height and column 15 beyond the new width keep 7, so
  // the vectors are not shrunk.
  m.ResizeLayers();
  EXPECT_EQ(m.layers[2][9][9], kEmptyCell);
  EXPECT_EQ(m.layers[2][9][12], 7);
  EXPECT_EQ(m.layers[2][15][0], 7);
}

TEST(RecordsTest, MapHeaderNameFollowsTheSystemLanguage) {
  int saved = SystemLanguage;
  SystemLanguage = 1;
  MapHeader english;
  SystemLanguage = 0;
  MapHeader japanese;
  // The default name is fixed at construction from SystemLanguage, so the global can be restored
  // before the checks.
  SystemLanguage = saved;
  EXPECT_EQ(japanese.name, "なし");
  // The expected English default is whatever the message table returns for the Japanese key under
  // language 1, looked up under that same setting.
  EXPECT_EQ(english.name, [] {
    int s = SystemLanguage;
    SystemLanguage = 1;
    std::string t = GetMessageText(L"なし");
    SystemLanguage = s;
    return t;
  }());
  EXPECT_EQ(english.width, 20);
  EXPECT_EQ(english.height, 15);
}
