/*
 * Tests BasicSettings when no game data file has been read: its default values, and how BindFields
 * pads or cuts its byte, short and text arrays before pointing the named fields into them. The
 * named fields such as GameTitle and GameDataVersion are pointers into those arrays, which is why
 * a copy must point into its own arrays. A written settings file is also read back, and only
 * reading into GameBasicSettings updates the global GameDataVersion.
 */
#include <gtest/gtest.h>

#include "support/game_state_fixture.h"
#include "gamedata/basic_settings.h"
#include "gamedata/game_data_version.h"
#include "messages/message_table.h"

TEST(BasicSettingsTest, DefaultsWithoutGameDat) {
  GameStateGuard keep;
  BasicSettings s;
  EXPECT_EQ(*s.GameTitle, GetMessageText(L"新規ゲーム名"));
  EXPECT_EQ(*s.BasicScreenWidth, 640);
  EXPECT_EQ(*s.BasicScreenHeight, 480);
  EXPECT_EQ(*s.TileSize, 32);
  EXPECT_EQ(*s.GameDataVersion, 10000);
  EXPECT_EQ(*s.byteFields[37], -1);
  EXPECT_EQ(*s.shortFields[13], 64);
  EXPECT_EQ(*s.shortFields[22], 1000);
  EXPECT_EQ(s.TextEncodingMode, -1);
}

TEST(BasicSettingsTest, TextTwoIsKeptAtTwelveBytes) {
  GameStateGuard keep;
  BasicSettings s;
  s.texts[2] = "abcdefghijklmnop";
  s.BindFields();
  // Text 2 is cut to its first 12 bytes, and a shorter text is padded with NULs up to 12; its wide
  // form is 12 units long too.
  EXPECT_EQ(s.texts[2], "abcdefghijkl");
  s.texts[2] = "abc";
  s.BindFields();
  EXPECT_EQ(s.texts[2], std::string("abc\0\0\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(s.wideTexts[2].size(), 12u);
}

TEST(BasicSettingsTest, ShortArraysArePaddedBeforeBinding) {
  GameStateGuard keep;
  BasicSettings s;
  s.shorts.resize(22);
  s.BindFields();
  // With 22 shorts the array is left as it is, so field 22 has nothing to point at and stays null.
  EXPECT_EQ(s.shortFields[22], nullptr);
  s.bytes.resize(5);
  s.shorts.resize(3);
  s.texts.resize(1);
  s.wideTexts.clear();
  s.BindFields();
  // Arrays that are too short are padded with defaults: 5 bytes grow to 38, with entry 37 set to
  // -1, 3 shorts get GameDataVersion back at 10000, and 1 text grows to 13.
  EXPECT_EQ(s.bytes.size(), 38u);
  EXPECT_EQ(*s.TileLayerLimit, 0);
  EXPECT_EQ(*s.byteFields[37], -1);
  EXPECT_EQ(*s.GameDataVersion, 10000);
  EXPECT_EQ(s.texts.size(), 13u);
  EXPECT_EQ(s.textFields[13], nullptr);
}

TEST(BasicSettingsTest, ShortGameDatIsPaddedAndCopiesRebind) {
  GameStateGuard keep;
  BasicSettings s;
  s.shorts.resize(16);
  s.shorts[15] = 350;
  s.bytes.resize(3);
  BasicSettings read;
  ASSERT_TRUE(ReadBasicSettings(WriteBasicSettings(s, true, 1), read));
  EXPECT_EQ(*read.GameDataVersion, 350);
  EXPECT_NE(GameDataVersion, 350);  // only the game's own settings set the global
  ASSERT_TRUE(ReadBasicSettings(WriteBasicSettings(s, true, 1), GameBasicSettings));
  EXPECT_EQ(GameDataVersion, 350);
  EXPECT_EQ(*read.BasicScreenWidth, 640);
  BasicSettings copy = read;
  // The copy's named pointers point into the copy's own arrays, not into those of read.
  EXPECT_EQ(copy.GameDataVersion, &copy.shorts[15]);
  std::vector<uint8_t> bad = WriteBasicSettings(s, true, 1);
  bad.resize(bad.size() - 3);
  EXPECT_FALSE(ReadBasicSettings(bad, read));
  BasicSettings defaults;
}
