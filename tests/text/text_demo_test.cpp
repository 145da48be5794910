// The demo game's sample messages of the text-code language, expanded on the demo's data.
#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/data_loader.h"
#include "gamedata/database.h"
#include "gamedata/records.h"
#include "gamedata/tilesets.h"
#include "gamedata/variables.h"
#include "picture/picture_list.h"
#include "text/text_codes.h"
#include "text/text_expand.h"
#include "text_test_world.h"

namespace fs = std::filesystem;

namespace {

// The demo data lives under the build tree; without its Game.dat the test skips rather than fails.
const fs::path kDemo = fs::path(PLAYER_BINARY_DIR) / "demo" / "game";

// Builds the encoded drawing code that a text-code id maps to, so the expected strings hold the
// same bytes that the expansion emits.
std::string Code(int id, int n) { return EncodeDrawCode(*FindDrawCodeForTextCode(id), n); }

TEST(TextDemo, SampleMessagesExpand) {
  if (!fs::exists(kDemo / "Data/BasicData/Game.dat")) GTEST_SKIP() << "the demo game is built by the full build";
  GameStateGuard guard;
  GameFolder = kDemo.string() + "/";
  TilesetList tilesets;
  ASSERT_TRUE(LoadStartupGameData(tilesets));
  LoadDatabases(false);
  ResetVariableStore();
  int sample = -1;
  // The last common event with this name wins; if there is none, sample stays -1 and the ASSERT
  // below stops the test.
  for (size_t i = 0; i < GameCommonEvents.events.size(); ++i)
    if (GameCommonEvents.events[i].name == "文字コードの見本") sample = static_cast<int>(i);
  ASSERT_GE(sample, 0);

  // What the game has set by the time the messages show.
  SetVariable(2000000, 120);
  SetStringVariable(3000000, "\\c[3]ミナ\\c[0]");
  // The 4 set here is the one printed in the second expected message.
  SetVariable(15000000 + sample * 100, 4);

  const std::string expected[] = {
      Code(TextCodeId::kColor, 2) + "所持金" + Code(TextCodeId::kColor, 0) + "：120 G",
      Code(TextCodeId::kColor, 3) + "ミナ" + Code(TextCodeId::kColor, 0) + "さん、4歩目です。",
      "木の剣は50G：村の子どもの練習用",
      Code(TextCodeId::kFontSize, 28) + "大きな字" + Code(TextCodeId::kFontSize, 20) + "と" +
          Code(TextCodeId::kIcon, 1) + "と" + Code(TextCodeId::kRuby, 0) + "勇者,ゆうしゃ]",
  };
  std::vector<std::string> messages;
  for (const EventCommand& c : GameCommonEvents.events[static_cast<size_t>(sample)].commands)
    if (c.args[0] == 101) messages.push_back(c.strings.at(0));
  ASSERT_EQ(messages.size(), std::size(expected));
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(messages[i]);
    EXPECT_EQ(ExpandTextCodes(messages[i], -1, sample, 0, false, GetPictureFileName, false, nullptr, nullptr, true), expected[i]);
  }
  // Expanding the messages runs an "@" line, which writes its number into system variable 9000000.
  EXPECT_EQ(GetVariable(9000000), 7);  // the "@" line
}

}  // namespace
