/*
 * Writes game-data records and whole data files to bytes and reads them back, checking that each
 * field survives the trip. Other tests check that writers reject values the layout cannot hold,
 * that truncated files are refused and that code-page text converts both ways. The sample builders
 * fill records with negative numbers, empty and multi-line strings, Japanese text and nested move
 * routes, so that many field kinds are covered. Single records go through a DataFileWriter and are
 * read from the shared DataFileBuffer in the order they were written. Whole files go through
 * matching Write*Data and Read*Data pairs on byte vectors, and some reads set globals such as
 * DataTextIsUtf8 and TilesetFileVersion, which the tests check.
 */
#include <gtest/gtest.h>

#include "foundation/text_encoding.h"
#include "support/game_state_fixture.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/data_file.h"
#include "gamedata/record_readers.h"
#include "gamedata/record_writers.h"
#include "gamedata/tilesets.h"
#include "map/map_file.h"

namespace {

// Builds a command with a negative arg, an empty string and a string containing a newline;
// withRoute adds one move route whose second command is left at its defaults.
EventCommand SampleCommand(int code, bool withRoute) {
  EventCommand c;
  c.args = {code, -5, 2000000, 7};
  c.indent = 2;
  c.strings = {"テキスト", "", "line1\nline2"};
  if (withRoute) {
    MoveRoute r;
    r.options = {1, 2, 3, 4, 5, 6};
    MoveCommand m;
    m.code = 44;
    m.intArgs = {1, -2, 3};
    m.text = "walk";
    r.commands = {m, MoveCommand{}};
    c.route.push_back(r);
  }
  // The round-trip test clears extraBytes before writing under command format revision 0 and keeps
  // it under revision 1.
  c.extraBytes = {1, 2, 3};
  return c;
}

EventPage SamplePage() {
  EventPage p;
  p.graphicNumber = 3;
  p.graphicName = "CharaChip/hero.png";
  p.facing = 4;
  p.pattern = 0;
  p.opacity = 128;
  p.blend = 1;
  p.trigger = 2;
  p.conditionOps = {0x21, 0x20, 0x51, 0x20};
  p.conditionLeft = {2000000, 0, 2000001, 0};
  p.conditionRight = {1, 0, -4, 0};
  p.route.options = {1, 3, 4, 2, 0x09, 1};
  // Three commands, the last with -1 as its first arg; commandCount is set to match the list size.
  p.commands = {SampleCommand(101, false), SampleCommand(201, true), EventCommand{}};
  p.commands.back().args[0] = -1;
  p.commandCount = 3;
  p.extraSettings = {9, 8, 7, 6};
  return p;
}

CommonEvent SampleCommonEvent(int id) {
  CommonEvent e;
  e.id = id;
  // Most members get non-default values, including sparse entries such as argumentNames[3] and
  // selfVariableNames[42], so a reader that dropped one of them would fail the equality check.
  e.name = "共通" + std::to_string(id);
  e.trigger = 0x21;
  e.conditionVariable = 2000003;
  e.conditionValue = 4;
  e.reservedBytes = {5, 6};
  e.commands = {SampleCommand(101, false), EventCommand{}};
  e.commands.back().args[0] = -1;
  e.extraBytes = {0, 1};
  e.note = "note";
  e.argumentNames[3] = "arg";
  e.argumentKinds[2] = 7;
  e.choiceTexts[1] = {"a", "b"};
  e.choiceValues[4] = {1, 2, 3};
  e.argumentDefaults[0] = 99;
  e.selfVariableNames[42] = "hp";
  e.extraInt = 12;
  e.extraText = "x";
  e.returnVariable = 1600005;
  e.memo = "memo";
  return e;
}

TEST(DataRoundTrip, EveryRecordReadsBackEqual) {
  GameStateGuard keep;
  // Both command format revisions are tried, and under revision 0 extraBytes is cleared on every
  // command of the event and the common event.
  for (int revision : {0, 1}) {
    DataTextIsUtf8 = 1;
    CommandFormatRevision = revision;
    MapEventData e(7);
    e.name = "door";
    e.x = 3;
    e.y = 9;
    e.extraBytes = {1, 2};
    e.pages = {SamplePage(), SamplePage()};
    e.pageCount = 2;
    if (revision == 0)
      for (auto& p : e.pages)
        for (auto& c : p.commands) c.extraBytes.clear();
    MapHeader h;
    h.name = "town";
    h.tilesetNumber = 2;
    h.width = 40;
    h.height = 30;
    h.extra = 5;
    Tileset t;
    t.name = "field";
    for (int i = 0; i < 32; ++i) t.imageNames[i] = "img" + std::to_string(i);
    t.chipTags.assign(70, 3);
    t.chipAttributes.assign(70, 0x0F);
    CommonEvent c = SampleCommonEvent(4);
    if (revision == 0) c.commands[0].extraBytes.clear();

    DataFileWriter w;
    // The four records go into one stream and must be read back in the same order. A Remaining()
    // of 0 afterwards shows the readers consumed exactly the bytes the writers produced.
    ASSERT_TRUE(WriteMapEvent(w, e, revision));
    ASSERT_TRUE(WriteMapHeader(w, h));
    ASSERT_TRUE(WriteTileset(w, t));
    ASSERT_TRUE(WriteCommonEvent(w, c, revision));
    // Attach makes the written bytes the source for the Read* functions, which take no buffer
    // argument.
    DataFileBuffer.Attach(w.Bytes());
    MapEventData e2(0);
    MapHeader h2;
    Tileset t2;
    CommonEvent c2;
    ASSERT_TRUE(ReadMapEvent(e2));
    ASSERT_TRUE(ReadMapHeader(h2));
    ASSERT_TRUE(ReadTileset(t2));
    ASSERT_TRUE(ReadCommonEvent(c2));
    EXPECT_EQ(DataFileBuffer.Remaining(), 0u);
    EXPECT_EQ(e2, e);
    EXPECT_EQ(h2, h);
    EXPECT_EQ(t2, t);
    EXPECT_EQ(c2, c);
  }
}

TEST(DataRoundTrip, WritersRefuseWhatTheLayoutCannotHold) {
  GameStateGuard keep;
  DataFileWriter w;
  EventCommand c;
  // 128 args, a 255-character move text and a 600-byte map name are each more than the writers
  // accept, so each write returns false.
  c.args.assign(128, 1);
  EXPECT_FALSE(WriteEventCommand(w, c, 0));
  MoveCommand m;
  m.text = std::string(255, 'a');
  EXPECT_FALSE(WriteMoveCommand(w, m));
  MapHeader h;
  h.name = std::string(600, 'n');
  EXPECT_FALSE(WriteMapHeader(w, h));
}

TEST(DataRoundTrip, FilesReadBackEqual) {
  GameStateGuard keep;
  BasicSettings s;
  *s.GameTitle = "デモ";
  *s.TileSize = 16;
  *s.BasicScreenWidth = 800;
  s.texts[5] = "IPAGothic";
  s.BindFields();  // text 2 at its stored size of 12 bytes
  BasicSettings s2;
  // The written settings are fed straight back into the reader, and the read leaves DataTextIsUtf8
  // at 1, which is checked after the comparisons.
  ASSERT_TRUE(ReadBasicSettings(WriteBasicSettings(s, true, 1), s2));
  EXPECT_EQ(s2.bytes, s.bytes);
  EXPECT_EQ(s2.shorts, s.shorts);
  EXPECT_EQ(s2.texts, s.texts);
  EXPECT_EQ(*s2.GameTitle, "デモ");
  EXPECT_EQ(*s2.BasicScreenWidth, 800);
  EXPECT_EQ(DataTextIsUtf8, 1);

  CommonEventList list;
  list.SetCount(3);
  list.events[1] = SampleCommonEvent(1);
  list.tag = 77;
  list.words = {1, 2, 3};
  CommonEventList list2;
  ASSERT_TRUE(ReadCommonEventData(WriteCommonEventData(list, true), list2));
  EXPECT_EQ(list2, list);

  TilesetList sets;
  sets.sets.resize(2);
  sets.sets[1].name = "second";
  TilesetList sets2;
  ASSERT_TRUE(ReadTilesetData(WriteTilesetData(sets, true), sets2));
  EXPECT_EQ(sets2, sets);
  // Reading the tileset file leaves the global TilesetFileVersion at 4.
  EXPECT_EQ(TilesetFileVersion, 4);

  MapFileData map;
  map.header.name = "field";
  map.header.width = 4;
  map.header.height = 3;
  map.layerCount = 2;
  // ResizeLayers gives both layers 4 columns of 3 cells before one cell is set, so [1][3][2] is
  // the last cell of the second layer.
  map.ResizeLayers();
  map.layers[1][3][2] = 42;
  MapEventData e(1);
  e.pages[0] = SamplePage();
  map.events = {e};
  MapFileData map2;
  ASSERT_TRUE(ReadMapFileData(WriteMapFileData(map, true), map2));
  EXPECT_EQ(map2, map);
}

TEST(DataRoundTrip, DamagedFilesAreRefusedAtEveryLength) {
  GameStateGuard keep;
  CommonEventList list;
  list.events[0] = SampleCommonEvent(0);
  std::vector<uint8_t> bytes = WriteCommonEventData(list, true);
  // Prefixes of 0, 7, 14 and so on bytes are tried, each shorter than the whole file. None may be
  // accepted, and after each failed read the output list must still hold its single default entry.
  for (size_t n = 0; n < bytes.size(); n += 7) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    CommonEventList out;
    EXPECT_FALSE(ReadCommonEventData(cut, out)) << n;
    EXPECT_EQ(out.Size(), 1u);
  }
}

}  // namespace

namespace {
TEST(DataRoundTrip, CodePageTextsConvertBothWays) {
  GameStateGuard keep;
  DataEncodingIndex = 1;  // Japanese code page
  CommonEventList list;
  list.events[0].name = "回復の泉";
  list.events[0].commands.front().strings = {"こんにちは"};
  // The false argument stores text in the code page, so the UTF-8 bytes of the name must not
  // appear in the output. Reading back converts the text to UTF-8 and sets DataTextIsUtf8 to 0.
  std::vector<uint8_t> bytes = WriteCommonEventData(list, false);
  // Stored in the code page: the UTF-8 bytes of the name are not in the file.
  std::string stored(bytes.begin(), bytes.end());
  EXPECT_EQ(stored.find("回復の泉"), std::string::npos);
  CommonEventList back;
  ASSERT_TRUE(ReadCommonEventData(bytes, back));
  EXPECT_EQ(DataTextIsUtf8, 0);
  EXPECT_EQ(back.events[0].name, "回復の泉");
  EXPECT_EQ(back.events[0].commands.front().strings, StringList{"こんにちは"});
}
}  // namespace
