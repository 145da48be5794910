// The function keys on the demo in process, in test play, nobody at the keys (the pages
// and the screenshot notice are shown once): F9 then cancel goes back to the map,
// PrintScreen leaves a PNG in the game folder, F12 returns to the title. In the copying
// room the variable page lists its two XY arrays and F2 copies its text picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/error_box.h"
#include "display/scene_requests.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "gamedata/system_links.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "map/game_map.h"
#include "scene/debug_pages.h"
#include "support/demo_run.h"

namespace {

class FunctionKeysDemo : public testsupport::DemoRun {
 protected:
  void TearDown() override {
    SetErrorBoxUnattended(false);
    dxtest::SetScriptedMousePosition(false);
    dxtest::UseFakeClipboard(false);
    DemoRun::TearDown();
  }
  int Screenshots() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/game"))
      if (entry.path().filename().string().rfind("ScreenShot_", 0) == 0 && entry.path().extension() == ".png") ++n;
    return n;
  }
  // Every item of the variable page, column page after column page.
  static std::vector<std::string> VariablePageTexts() {
    std::vector<std::string> texts;
    for (int offset = 0;; offset += VariablePageStep()) {
      const VariablePageLayout layout = LayOutVariablePage(offset, 1.0, 1.0);
      for (const VariablePageItem& item : layout.drawn) texts.push_back(item.text);
      if (!layout.stoppedAtEdge) return texts;
    }
  }
};

TEST_F(FunctionKeysDemo, PagesScreenshotAndResetInTestPlay) {
  NewGame();
  const int map = GameMap.mapId;
  TestPlayFlag = 1;
  SetErrorBoxUnattended(true);
  FunctionKeySettings.ScreenShotFlag = 1;
  FunctionKeySettings.F12Reset = 1;

  Passes(4, {{1, {}}, {1, {DX_KEY_F8}}, {1, {DX_KEY_F7}}, {1, {}}});
  Passes(4, {{1, {}}, {1, {DX_KEY_F9}}, {1, {DX_KEY_X}}, {1, {}}});
  EXPECT_EQ(SceneInEffect(), 1);
  EXPECT_EQ(GameMap.mapId, map);
  EXPECT_EQ(SceneRequests.modalDepth, 0);

  Passes(2, {{1, {}}, {1, {DX_KEY_SYSRQ}}});
  EXPECT_EQ(Screenshots(), 1);

  Passes(2, {{1, {}}, {1, {DX_KEY_F12}}});
  EXPECT_EQ(SystemTitleReturnCause(), 1);
  EXPECT_EQ(SceneInEffect(), 0);
}

// Normal variable 98 = 48 after New game leads into the copying room (map 48): it makes
// XY[7] and XY["宝の地図"] and shows a text picture at (200, 120).
TEST_F(FunctionKeysDemo, CopyingRoomArraysOnTheVariablePageAndItsTextPictureCopied) {
  NewGame();
  TestPlayFlag = 1;
  SetVariable(VariableSetId(0, 98), 48);
  Passes(30);
  ASSERT_EQ(GameMap.mapId, 48);

  const std::vector<std::string> texts = VariablePageTexts();
  // The page's texts come from the message table, in the player's language.
  auto listed = [&](const std::string& part) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(listed("XY[7] = "));
  EXPECT_TRUE(listed("XY[\"宝の地図\"] = "));

  dxtest::UseFakeClipboard(true);
  DxSetClipboardText(L"before");
  FunctionKeySettings.SelectedTextToClipBoardF2 = 1;
  // The mouse off the picture copies nothing, on it the picture's text.
  dxtest::SetScriptedMousePosition(true, 600, 400);
  Passes(2, {{1, {}}, {1, {DX_KEY_F2}}});
  EXPECT_EQ(DxGetClipboardText(), L"before");
  dxtest::SetScriptedMousePosition(true, 210, 128);
  Passes(3, {{2, {}}, {1, {DX_KEY_F2}}});
  EXPECT_EQ(DxGetClipboardText(), L"合言葉はひらけごま");
}

}  // namespace
