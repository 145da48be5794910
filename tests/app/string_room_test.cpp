// The string room in process with a key script: reached by its start variable, its field
// opens for the guest's name, the script's text line types into it through the window's
// event queue, and the name (with "様" added), the guest book and the notice read from its
// plain text file come out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/key_script.h"
#include "gamedata/variables.h"
#include "map/game_map.h"
#include "platform/dx_text_input.h"
#include "support/demo_run.h"

namespace {

constexpr int kStringRoom = 45;
constexpr int kStart = 2000098;
constexpr int kName = 3000065, kNotice = 3000066;

using StringRoom = testsupport::DemoRun;

std::vector<KeyScriptLine> Script(const std::string& text) {
  std::vector<KeyScriptLine> lines;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(text, &lines, &error)) << error;
  return lines;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(StringRoom, TheGuestTypesANameIntoTheField) {
  NewGame();
  SetVariable(kStart, kStringRoom);
  Passes(30);
  ASSERT_EQ(GameMap.mapId, kStringRoom);
  const int field = DxTextInputActive();
  ASSERT_NE(field, 0) << "the field waits for the name";
  // Typed in two goes: the text waits in the field until Enter.
  Passes(4, Script("1 TEXT ユウx\\b\n3\n"));
  EXPECT_EQ(DxGetTextInputText(field), "ユウ");
  EXPECT_EQ(GetStringVariable(kName), "") << "nothing stored before Enter";
  Passes(20, Script("1 TEXT キ\\r\n"));
  EXPECT_EQ(DxTextInputActive(), 0) << "Enter closed the field";
  EXPECT_EQ(GetStringVariable(kName), "ユウキ様");
  EXPECT_EQ(ReadAll(root_ + "/game/Save/guest.txt"), "ユウキ様");
  EXPECT_EQ(GetStringVariable(kNotice), "お知らせ：宿は二階です");
}

}  // namespace
