/*
 * Tests the string side of the numbered variable store through the free functions
 * GetStringVariable and SetStringVariable. Each id is a base plus offsets, and it picks one of
 * several tables: plain string variables, a common event's self strings, or the graphic names of
 * map events, the player and party members. SetUp gives the self-string table two rows of five
 * slots and makes map 1 current. It also sets the player's graphic and the fifth party member's
 * graphic, so graphic reads have known answers. Reads of ids that name no text answer "<<ERROR>>".
 * Writes that are refused are checked through the text captured by ReportWatch.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gamedata/string_variables.h"
#include "display/scene_requests.h"
#include "gamedata_test_support.h"

namespace {

class StringVariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameDataTest();
    LiveVariables.commonSelfStrings.assign(2, std::vector<std::string>(5));
    GameMap.mapId = 1;
    GamePlayer.graphicName = "player.png";
    GamePlayer.party[4].graphicName = "member5.png";
  }
};

// Index 5 lies past the empty list, so the write grows the list to six entries and fills indices 0
// to 4 with empty texts before storing "five".
TEST_F(StringVariablesTest, StringListGrowsOnWrite) {
  EXPECT_EQ(GetStringVariable(3000000 + 5), "");
  SetStringVariable(3000000 + 5, "five");
  ASSERT_EQ(LiveVariables.stringVariables.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LiveVariables.stringVariables[i], "");
  EXPECT_EQ(GetStringVariable(3000000 + 5), "five");
}

// Each of these ids must answer the marker without raising a report, so a stray read during play
// stays silent.
TEST_F(StringVariablesTest, IdsThatNameNoTextAnswerTheErrorMarker) {
  ReportWatch watch;
  for (int32_t id : {999999, -1, 4000000, 2000000, 15000000 + 1 * 100 + 4, 9100000 + 1 * 10 + 3,
                     1200000000, 1400000000}) {
    EXPECT_EQ(GetStringVariable(id), "<<ERROR>>") << id;
  }
  EXPECT_FALSE(watch.Reported());
}

TEST_F(StringVariablesTest, CommonSelfStrings) {
  // Self-string slots start at 5. For event 1, slot 9 lands in commonSelfStrings[1][4] because 9 -
  // 5 = 4. Reading the same id as an integer answers 0 rather than the text.
  SetStringVariable(15000000 + 1 * 100 + 9, "abc");
  EXPECT_EQ(LiveVariables.commonSelfStrings[1][4], "abc");
  EXPECT_EQ(GetStringVariable(15000000 + 1 * 100 + 9), "abc");
  EXPECT_EQ(GetVariable(15000000 + 1 * 100 + 9), 0);
  // A row beyond the table grows it; reading a missing row answers an empty text.
  EXPECT_EQ(GetStringVariable(15000000 + 7 * 100 + 6), "");
  SetStringVariable(15000000 + 7 * 100 + 6, "x");
  ASSERT_EQ(LiveVariables.commonSelfStrings.size(), 8u);
  EXPECT_EQ(LiveVariables.commonSelfStrings[7].size(), 2u);
  EXPECT_EQ(GetStringVariable(15000000 + 7 * 100 + 6), "x");
}

// The empty text written past a table (string variables, a common event's self strings)
// leaves the table as it is: such a slot reads empty either way; a text grows the table.
TEST_F(StringVariablesTest, TheEmptyTextPastATableLeavesItAsItIs) {
  // Both ids lie past their tables: index 400 of the string variables, and row 6 of the self
  // strings, which has only two rows. Writing "" must leave the size and contents exactly as they
  // were, while "x" must grow one of them.
  struct Case {
    const char* what;
    int32_t id;
  } cases[] = {{"a string variable", 3000400}, {"a common event's self string", 15000000 + 6 * 100 + 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t strings = LiveVariables.stringVariables.size();
    const auto selfStrings = LiveVariables.commonSelfStrings;
    SetStringVariable(c.id, "");
    EXPECT_EQ(LiveVariables.stringVariables.size(), strings);
    EXPECT_EQ(LiveVariables.commonSelfStrings, selfStrings);
    EXPECT_EQ(GetStringVariable(c.id), "");
    SetStringVariable(c.id, "x");
    EXPECT_EQ(GetStringVariable(c.id), "x");
    EXPECT_TRUE(LiveVariables.stringVariables.size() > strings || LiveVariables.commonSelfStrings != selfStrings);
  }
}

TEST_F(StringVariablesTest, TextIntoTheIntegerSelfArea) {
  ReportWatch watch;
  // Slot 10 belongs to the integer self area. The text is refused, and the report names the target
  // id 15000110. Row 0 of the integer self variables keeps its 100 entries.
  SetStringVariable(15000000 + 1 * 100 + 10, "abc");
  EXPECT_NE(watch.Text().find("文字列をコモンセルフの整数域に代入しようとしました"), std::string::npos);
  EXPECT_NE(watch.Text().find("格納先 15000110"), std::string::npos);
  EXPECT_EQ(LiveVariables.commonSelfVariables[0].size(), 100u);
}

TEST_F(StringVariablesTest, RefusedTextIsAValueNeverAFormat) {
  ReportWatch watch;
  // The refused text is placed into the report as a plain value. Its printf-style specifiers must
  // appear exactly as written, and a 5000-character text must appear whole, with nothing cut off.
  SetStringVariable(2000000, "100%s %d %n");
  EXPECT_NE(watch.Text().find("格納先 2000000 代入値「100%s %d %n」"), std::string::npos) << watch.Text();
  const std::string longText(5000, 'y');
  watch.Clear();
  SetStringVariable(-3, longText);
  EXPECT_NE(watch.Text().find(longText), std::string::npos);
}

TEST_F(StringVariablesTest, OldCommonSelfRange) {
  ReportWatch watch;
  // The old self range is refused on both read and write. The report names the range with a read
  // wording for the read and a store wording for the write.
  EXPECT_EQ(GetStringVariable(1500000 + 50000), "<<ERROR>>");
  EXPECT_NE(watch.Text().find("読込先IDが1500000～1600000"), std::string::npos);
  watch.Clear();
  SetStringVariable(1500000 + 50000, "x");
  EXPECT_NE(watch.Text().find("格納先IDが1500000～1600000"), std::string::npos);
}

TEST_F(StringVariablesTest, CharacterGraphics) {
  ReportWatch watch;
  // Field 9 of map event 1 sets that event's graphic. While no event 1 exists, the write is silent
  // and the read answers the marker.
  SetStringVariable(9100000 + 1 * 10 + 9, "a.png");
  EXPECT_FALSE(watch.Reported());
  EXPECT_EQ(SceneRequests.reloadCharacterGraphics, 0);
  EXPECT_EQ(GetStringVariable(9100000 + 1 * 10 + 9), "<<ERROR>>");

  AddMapEvent(1);
  // Once the event exists, the write sets its graphic, counts one page refresh and requests one
  // character graphic reload.
  SetStringVariable(9100000 + 1 * 10 + 9, "a.png");
  EXPECT_EQ(GameMap.events[0].graphicName, "a.png");
  EXPECT_EQ(GameMap.events[0].pageRefreshCount, 1);
  EXPECT_EQ(SceneRequests.reloadCharacterGraphics, 1);
  EXPECT_EQ(GetStringVariable(9100000 + 1 * 10 + 9), "a.png");

  // Under the 9180000 base, member k reads party[k - 1] and member 0 reads the player. Member 6
  // lies past the party, so it answers the marker. Field 8 writes are ignored.
  EXPECT_EQ(GetStringVariable(9180000 + 6 * 10 + 9), "<<ERROR>>");
  EXPECT_EQ(GetStringVariable(9180000 + 5 * 10 + 9), "member5.png");
  EXPECT_EQ(GetStringVariable(9180000 + 9), "player.png");
  SetStringVariable(9180000 + 2 * 10 + 9, "m2.png");
  EXPECT_EQ(GamePlayer.party[1].graphicName, "m2.png");
  SetStringVariable(9180000 + 2 * 10 + 8, "ignored");
  EXPECT_EQ(GamePlayer.party[1].graphicName, "m2.png");
  EXPECT_FALSE(watch.Reported());
}

// A text written over a long one, copied or moved: the slot holds the new text, and keeps
// no more room than twice its size (a slot emptied after a long text lets the memory go).
TEST_F(StringVariablesTest, ASlotKeepsNoRoomMuchLargerThanItsText) {
  struct Case { const char* name; std::string text; };
  // Each case first fills the slot with 100000 characters. The capacity check then requires at
  // most twice the new size, with a floor of 15 so short texts pass.
  const std::string longText(100000, 'a');
  const Case cases[] = {
      {"empty", ""},
      {"short", "x"},
      {"beyond the string object", std::string(40, 'c')},
      {"half the old size", std::string(50000, 'd')},
      {"the old size", std::string(100000, 'e')},
  };
  const int32_t slots[] = {3000001, 15000000 + 1 * 100 + 5};
  for (int32_t id : slots) {
    for (bool moved : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (moved ? ", moved" : ", copied") + " into " + std::to_string(id));
        SetStringVariable(id, longText);
        // A temporary string passes an rvalue and exercises the move path; c.text passes an lvalue
        // and exercises the copy path.
        if (moved) SetStringVariable(id, std::string(c.text));
        else SetStringVariable(id, c.text);
        // Id 3000001 maps to stringVariables[1], and 15000105 maps to commonSelfStrings[1][0]
        // (slot 5 - 5 = 0).
        const std::string& slot = id == 3000001 ? LiveVariables.stringVariables[1] : LiveVariables.commonSelfStrings[1][0];
        EXPECT_EQ(slot, c.text);
        EXPECT_LE(slot.capacity(), std::max<size_t>(2 * c.text.size(), 15));
      }
    }
  }
}

}  // namespace

// A copy of many megabytes (its pages put in place first, over threads) lands whole, into a
// slot past the table, over a short text and over a long one, and leaves its source as it was.
TEST_F(StringVariablesTest, ACopyOfManyMegabytesLandsWhole) {
  // The text is 9 MiB plus 7 bytes, so its length is not a whole number of pages. Letters placed
  // at a fixed stride make a misplaced or missing chunk show up as a content mismatch.
  std::string text((size_t{9} << 20) + 7, 'q');
  for (size_t i = 0; i < text.size(); i += 4093) text[i] = static_cast<char>('a' + i % 26);
  const std::string source = text;
  // The first 3000200 write lands past the table. The second lands over the same long text. The
  // last id targets row 3, slot 6 of the self strings.
  for (const int32_t id : {3000200, 3000200, 15000000 + 3 * 100 + 6}) {
    SCOPED_TRACE(id);
    SetStringVariable(id, text);
    EXPECT_TRUE(GetStringVariable(id) == source);
  }
  // Writing a short text and then the long one again covers growth from a small buffer. The final
  // check confirms the source string is left unchanged.
  SetStringVariable(3000200, "short");
  SetStringVariable(3000200, text);
  EXPECT_TRUE(GetStringVariable(3000200) == source);
  EXPECT_TRUE(text == source);
}
