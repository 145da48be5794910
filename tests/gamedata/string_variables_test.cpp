#include <gtest/gtest.h>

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

TEST_F(StringVariablesTest, StringListGrowsOnWrite) {
  EXPECT_EQ(GetStringVariable(3000000 + 5), "");
  SetStringVariable(3000000 + 5, "five");
  ASSERT_EQ(LiveVariables.stringVariables.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LiveVariables.stringVariables[i], "");
  EXPECT_EQ(GetStringVariable(3000000 + 5), "five");
}

TEST_F(StringVariablesTest, IdsThatNameNoTextAnswerTheErrorMarker) {
  ReportWatch watch;
  for (int32_t id : {999999, -1, 4000000, 2000000, 15000000 + 1 * 100 + 4, 9100000 + 1 * 10 + 3,
                     1200000000, 1400000000}) {
    EXPECT_EQ(GetStringVariable(id), "<<ERROR>>") << id;
  }
  EXPECT_FALSE(watch.Reported());
}

TEST_F(StringVariablesTest, CommonSelfStrings) {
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

TEST_F(StringVariablesTest, TextIntoTheIntegerSelfArea) {
  ReportWatch watch;
  SetStringVariable(15000000 + 1 * 100 + 10, "abc");
  EXPECT_NE(watch.Text().find("文字列をコモンセルフの整数域に代入しようとしました"), std::string::npos);
  EXPECT_NE(watch.Text().find("格納先 15000110"), std::string::npos);
  EXPECT_EQ(LiveVariables.commonSelfVariables[0].size(), 100u);
}

TEST_F(StringVariablesTest, RefusedTextIsAValueNeverAFormat) {
  ReportWatch watch;
  SetStringVariable(2000000, "100%s %d %n");
  EXPECT_NE(watch.Text().find("格納先 2000000 代入値「100%s %d %n」"), std::string::npos) << watch.Text();
  const std::string longText(5000, 'y');
  watch.Clear();
  SetStringVariable(-3, longText);
  EXPECT_NE(watch.Text().find(longText), std::string::npos);
}

TEST_F(StringVariablesTest, OldCommonSelfRange) {
  ReportWatch watch;
  EXPECT_EQ(GetStringVariable(1500000 + 50000), "<<ERROR>>");
  EXPECT_NE(watch.Text().find("読込先IDが1500000～1600000"), std::string::npos);
  watch.Clear();
  SetStringVariable(1500000 + 50000, "x");
  EXPECT_NE(watch.Text().find("格納先IDが1500000～1600000"), std::string::npos);
}

TEST_F(StringVariablesTest, CharacterGraphics) {
  ReportWatch watch;
  SetStringVariable(9100000 + 1 * 10 + 9, "a.png");
  EXPECT_FALSE(watch.Reported());
  EXPECT_EQ(SceneRequests.reloadCharacterGraphics, 0);
  EXPECT_EQ(GetStringVariable(9100000 + 1 * 10 + 9), "<<ERROR>>");

  AddMapEvent(1);
  SetStringVariable(9100000 + 1 * 10 + 9, "a.png");
  EXPECT_EQ(GameMap.events[0].graphicName, "a.png");
  EXPECT_EQ(GameMap.events[0].pageRefreshCount, 1);
  EXPECT_EQ(SceneRequests.reloadCharacterGraphics, 1);
  EXPECT_EQ(GetStringVariable(9100000 + 1 * 10 + 9), "a.png");

  EXPECT_EQ(GetStringVariable(9180000 + 6 * 10 + 9), "<<ERROR>>");
  EXPECT_EQ(GetStringVariable(9180000 + 5 * 10 + 9), "member5.png");
  EXPECT_EQ(GetStringVariable(9180000 + 9), "player.png");
  SetStringVariable(9180000 + 2 * 10 + 9, "m2.png");
  EXPECT_EQ(GamePlayer.party[1].graphicName, "m2.png");
  SetStringVariable(9180000 + 2 * 10 + 8, "ignored");
  EXPECT_EQ(GamePlayer.party[1].graphicName, "m2.png");
  EXPECT_FALSE(watch.Reported());
}

}  // namespace
