// Every message and choice of the demo game fits its window, measured as the player lays
// it out: the built demo's basic settings and fonts, the text expanded as the message and
// choice commands expand it, one layout pass of the live windows. A line that runs past the
// right edge of the demo's message frame, or a choice window that leaves the screen, fails
// here with its part file and event, before a player meets a cut line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gamedata/data_loader.h"
#include "gamedata/database.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/tilesets.h"
#include "gamedata/variables.h"
#include "picture/picture_list.h"
#include "support/game_state_fixture.h"
#include "support/headless_kit.h"
#include "text/choice_window.h"
#include "text/font_settings.h"
#include "text/message_window.h"
#include "text/text_expand.h"
#include "text/window_requests.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kDemo = fs::path(PLAYER_BINARY_DIR) / "demo" / "game";
const fs::path kDemoSource = fs::path(PLAYER_SOURCE_DIR) / "demo";

constexpr int kMessageCode = 101;
constexpr int kChoiceCode = 102;

// The frame the demo draws under every message (its common event "ウィンドウの枠"): the
// picture's rectangle. The text keeps the same margin from its right edge as from its left.
constexpr int kFrameLeft = 8, kFrameRight = 8 + 624, kFrameBottom = 292 + 184;

struct Line {
  std::string where;  // part file and event
  int code = 0;
  std::vector<std::string> strings;
};

void Collect(const json& node, const std::string& where, std::vector<Line>& out) {
  if (node.is_array()) {
    for (const json& n : node) Collect(n, where, out);
    return;
  }
  if (!node.is_object()) return;
  std::string here = where;
  if (node.contains("name") && node["name"].is_string()) here += " / " + node["name"].get<std::string>();
  if (node.contains("code") && node.contains("strings")) {
    const int code = node["code"].get<int>();
    if (code == kMessageCode || code == kChoiceCode) out.push_back({here, code, node["strings"].get<std::vector<std::string>>()});
  }
  for (const auto& [key, value] : node.items())
    if (value.is_structured()) Collect(value, here, out);
}

std::vector<Line> ReadDemoLines() {
  std::vector<fs::path> files{kDemoSource / "demo.json"};
  std::vector<fs::path> parts;
  for (const auto& e : fs::directory_iterator(kDemoSource / "parts")) parts.push_back(e.path());
  std::sort(parts.begin(), parts.end());
  files.insert(files.end(), parts.begin(), parts.end());
  std::vector<Line> lines;
  for (const fs::path& f : files) {
    std::ifstream in(f);
    Collect(json::parse(in), f.filename().string(), lines);
  }
  return lines;
}

// The texts of a command as written, for the failure message.
std::string Shown(const std::vector<std::string>& strings) {
  std::string all;
  for (const std::string& s : strings) all += (all.empty() ? "" : " | ") + s;
  return all;
}

class DemoLines : public GameStateTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(640, 480); }
  static void TearDownTestSuite() { DxShutdown(); }
};

TEST_F(DemoLines, EveryMessageAndChoiceFitsItsWindow) {
  if (!fs::exists(kDemo / "Data/BasicData/Game.dat")) GTEST_SKIP() << "the demo game is built by the full build";
  GameFolder = kDemo.string() + "/";
  TilesetList tilesets;
  ASSERT_TRUE(LoadStartupGameData(tilesets));
  LoadDatabases(false);
  ResetVariableStore();
  ASSERT_EQ(ScreenWidth, 640);
  ASSERT_EQ(ScreenHeight, 480);
  ScreenScale = 1;
  LiveScreenSound.SetDefaults();
  LiveSystemSlots.SetDefaults();
  SetupFontsForLanguage();
  LiveSystemSlots.value[10] = 0;  // placed at once
  // The menu's slot lists show each slot's save date: the longest date it writes.
  for (int slot = 11; slot <= 13; ++slot) SetStringVariable(3000000 + slot, "12月31日 23時59分");

  const std::vector<Line> lines = ReadDemoLines();
  ASSERT_GT(lines.size(), 100u);
  for (const Line& line : lines) {
    SCOPED_TRACE(line.where + ": " + Shown(line.strings));
    if (line.code == kMessageCode) {
      const std::string& prefix = LiveSystemSlots.messageTexts[0];
      const std::string& suffix = LiveSystemSlots.messageTexts[1];
      std::string text = ExpandTextCodes(line.strings.at(0), -1, -1, 0, false, GetPictureFileName, true, &prefix,
                                         &suffix, true);
      WindowRequests.message.Text = text.empty() ? " " : text;
      LiveMessageWindow.Update(GetPictureFileName);
      ASSERT_TRUE(LiveMessageWindow.Showing) << "the message did not open";
      const TextRenderer& r = LiveMessageWindow.Renderer;
      const int left = int(r.OriginX);
      const int rightLimit = kFrameRight - (left - kFrameLeft);
      for (size_t i = 0; i < r.LineWidths.size(); ++i)
        EXPECT_LE(left + r.LineWidths[i], rightLimit) << "line " << i + 1 << " runs past the frame's right edge";
      if (!r.LineTops.empty()) {
        EXPECT_LE(int(r.OriginY) + r.LineTops.back() + r.LineHeights.back(), kFrameBottom)
            << "the last line runs below the frame";
      }
      LiveMessageWindow.Close();
    } else {
      WindowRequests.choice.Count = int(line.strings.size());
      WindowRequests.choice.Texts.clear();
      for (const std::string& s : line.strings)
        WindowRequests.choice.Texts += ExpandTextCodes(s, -1, -1, 0, false, GetPictureFileName) + "\n";
      // A choice of its own: it opens in a frame where no message text was found complete,
      // once the opening delay of the one before is over.
      WindowRequests.message.ChoiceFollows = 0;
      WindowRequests.message.AllShownThisFrame = 0;
      LiveChoiceWindow.OpenDelay = 0;
      LiveChoiceWindow.Update(GetPictureFileName);
      ASSERT_TRUE(LiveChoiceWindow.Visible) << "the choice did not open";
      const ChoiceRect frame = LiveChoiceWindow.FrameRect();
      EXPECT_GE(frame.left, 0) << "the choice window leaves the screen on the left";
      EXPECT_LE(frame.right, ScreenWidth) << "the choice window leaves the screen on the right";
      EXPECT_GE(frame.top, 0) << "the choice window leaves the screen at the top";
      EXPECT_LE(frame.bottom, ScreenHeight) << "the choice window leaves the screen at the bottom";
      LiveChoiceWindow.Close();
    }
  }
}

}  // namespace
