#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <cstdlib>

#include "app/scene_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/system_slots.h"
#include "gamedata/tilesets.h"
#include "gamedata/variables.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_transfer.h"
#include "map/map_units.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"
#include "support/game_state_fixture.h"
#include "text/choice_window.h"
#include "text/font_settings.h"
#include "text/message_window.h"
#include "text/window_requests.h"
#include <fstream>

namespace {

struct FolderCase {
  const char* arg;
  const char* cwd;
  const char* want;
};

TEST(GameFolder, IsAbsoluteWithOneTrailingSlash) {
  const FolderCase cases[] = {
      {"", "/home/u/game", "/home/u/game/"},
      {"", "/", "/"},
      {"games/a", "/home/u", "/home/u/games/a/"},
      {"./games/../b/", "/home/u", "/home/u/b/"},
      {"/abs/path//", "/ignored", "/abs/path/"},
      {"ゲーム", "/home/u", "/home/u/ゲーム/"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeGameFolderPath(c.arg, c.cwd), c.want) << c.arg;
}

// A Japanese game (language byte 0 or 1, its remainder by 100, a negative byte) reports in
// Japanese; every other language in English.
TEST(EngineTexts, FollowTheGamesLanguage) {
  const struct {
    int32_t byte;
    int language;
  } cases[] = {{0, 0}, {1, 0}, {101, 0}, {-5, 0}, {2, 1}, {5, 1}, {7, 1}, {105, 1}, {127, 1}};
  for (const auto& c : cases) EXPECT_EQ(EngineTextLanguage(c.byte), c.language) << c.byte;
}

TEST(PlayerArguments, ReadsFolderAndOptions) {
  PlayerOptions o;
  std::string err;
  ASSERT_TRUE(ParsePlayerArguments({"g", "--frames", "30", "--screenshot", "out.png", "--test-play", "--unpaced",
                                    "--seed", "7"},
                                   "/w", &o, &err));
  EXPECT_EQ(o.gameFolder, "/w/g/");
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.screenshot, "out.png");
  EXPECT_TRUE(o.testPlay);
  EXPECT_TRUE(o.unpaced);
  EXPECT_EQ(o.seed, 7u);
  ASSERT_TRUE(ParsePlayerArguments({}, "/w", &o, &err));
  EXPECT_EQ(o.gameFolder, "/w/");
  EXPECT_EQ(o.frames, -1);
  EXPECT_FALSE(o.testPlay);
  EXPECT_FALSE(o.unpaced);
  EXPECT_EQ(o.seed, 0u);
}

TEST(PlayerArguments, HelpNamesEveryOption) {
  for (const char* help : {"--help", "-h"}) {
    PlayerOptions o;
    std::string err;
    ASSERT_TRUE(ParsePlayerArguments({"g", help}, "/w", &o, &err)) << help;
    EXPECT_TRUE(o.showHelp) << help;
  }
  PlayerOptions plain;
  std::string err;
  ASSERT_TRUE(ParsePlayerArguments({"g"}, "/w", &plain, &err));
  EXPECT_FALSE(plain.showHelp);
  // Every option the parser takes has its line in the usage.
  const std::string usage = PlayerUsage();
  for (const char* option : {"--help", "--frames", "--screenshot", "--audio-out", "--keys", "--variable",
                             "--test-play", "--hidden", "--unpaced", "--seed"})
    EXPECT_NE(usage.find(std::string("\n  ") + option), std::string::npos) << option;
}

TEST(PlayerArguments, RefusesBadInput) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"}, {"--frames", "-1"}, {"--frames", "12x"}, {"--frames", "99999999999"},
      {"--screenshot"}, {"--screenshot", ""}, {"--bogus"}, {"a", "b"},
      {"--seed"}, {"--seed", "0"}, {"--seed", "-3"}, {"--seed", "x"},
  };
  for (const auto& args : bad) {
    PlayerOptions o;
    std::string err;
    EXPECT_FALSE(ParsePlayerArguments(args, "/w", &o, &err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
}

TEST(StartupSteps, RunInTheirOrder) {
  std::vector<std::string> names;
  for (const auto& s : StartupSteps()) names.push_back(s.name);
  // The window's size comes from the basic data, so the game data is read first.
  const std::vector<std::string> want = {"game folder", "foundation",   "settings", "game data",
                                         "window",      "databases",    "variables", "map",
                                         "interpreters", "sound",       "saves",     "download",  "text",
                                         "window images", "pictures",   "scenes"};
  EXPECT_EQ(names, want);
}

TEST(StartupSteps, VariablesStepSizesTheSetsFromTheLoadedDatabase) {
  const Database saved = SystemDatabase;
  SystemDatabase = Database{};
  SystemDatabase.SetTypeCount(24);
  SystemDatabase.SetDataCount(14, 30);
  LiveVariables.variableSets.assign(3, {});
  for (const auto& s : StartupSteps()) {
    if (s.name == std::string("variables")) {
      EXPECT_TRUE(s.run(PlayerOptions{}));
    }
  }
  ASSERT_EQ(LiveVariables.variableSets.size(), 10u);
  EXPECT_EQ(LiveVariables.variableSets[0].size(), 30u);
  SystemDatabase = saved;
  ResetVariableStore();
}

class PlayerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // A game folder of its own per test process, with a Japanese name.
    char base[] = "/tmp/player-startup-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    root_ = base;
    folder_ = root_ + "/ゲーム";
    // The demo game, in a folder with a Japanese name.
    const std::filesystem::path demo = std::filesystem::path(PLAYER_BINARY_DIR) / "demo" / "game";
    if (!std::filesystem::exists(demo / "Data/BasicData/Game.dat"))
      GTEST_SKIP() << "the demo game is built by the full build";
    std::filesystem::copy(demo, folder_, std::filesystem::copy_options::recursive);
    PlayerOptions o;
    std::string err;
    ASSERT_TRUE(ParsePlayerArguments({folder_}, "/", &o, &err));
    o.hiddenWindow = true;
    std::string failed;
    ASSERT_TRUE(RunStartup(o, &failed)) << failed;
    dxtest::UseManualClock(true, 0);
  }
  void TearDown() override {
    dxtest::UseManualClock(false);
    ShutdownPlayer();
    ResetGameState();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string root_;
  std::string folder_;
};

TEST_F(PlayerRun, StartupSetsTheGameFolderAndOpensTheWindow) {
  EXPECT_EQ(GameFolder, folder_ + "/");
  int w = 0, h = 0;
  DxGetScreenSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(PlayerRun, StartUpGivesTheSlotsTheDefaultsThatFollowTheGame) {
  // The slots are made before the game data is read; start-up gives them the values that
  // follow the game's screen, chip size, layout and version (the demo's choice values are
  // writable, so they are no longer the -999 of a game before version 230).
  const SystemSlots following;
  for (size_t n : {5u, 6u, 23u, 26u, 27u, 40u, 41u})
    EXPECT_EQ(LiveSystemSlots.value[n], following.value[n]) << "system variable " << n;
  EXPECT_NE(LiveSystemSlots.value[26], -999);
}

TEST_F(PlayerRun, StartUpEndsOnTheMapSceneAtTheStartLocation) {
  EXPECT_EQ(SceneInEffect(), 1);
  EXPECT_TRUE(MapTransfer.pending);
  // The start location: system database type 7, data 0, in whole tiles.
  const int* x = SystemDatabase.IntCell(7, 0, 1);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(MapTransfer.mapId, *SystemDatabase.IntCell(7, 0, 0));
  EXPECT_EQ(MapTransfer.x, 2 * *x);
  EXPECT_EQ(MapTransfer.y, 2 * *SystemDatabase.IntCell(7, 0, 2));
}

// True when a character with a graphic stands on or beside tile (tx, ty) (half tiles).
bool CoveredByCharacter(int tx, int ty) {
  auto near = [&](const Game_Character& c) {
    return c.HasGraphic() && std::abs(c.x - 2 * tx) <= 1 && std::abs(c.y - 2 * ty) <= 1;
  };
  if (near(GamePlayer)) return true;
  for (const Game_Character& m : GamePlayer.party)
    if (near(m)) return true;
  for (const Game_Event& e : GameMap.events)
    if (near(e)) return true;
  return false;
}

// Each on-screen cell whose only chip is a base chip of layer 0, and on which no character
// stands, shows that chip.
void ExpectMapOnScreen() {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadGameFile(DataFolderPath + GameMap.chipImageName, bytes)) << GameMap.chipImageName;
  const int chips = DxLoadSoftImage(bytes.data(), bytes.size());
  ASSERT_GE(chips, 0);
  const int C = ChipSize;
  int checked = 0;
  for (int tx = 0; tx < std::min(GameMap.GetWidth(), 640 / C); ++tx)
    for (int ty = 0; ty < std::min(GameMap.GetHeight(), 480 / C); ++ty) {
      const int c = GameMap.mapData.layers[0][tx][ty];
      bool alone = c >= 0 && c < 100000;
      for (size_t L = 1; L < GameMap.mapData.layers.size(); ++L) alone = alone && GameMap.mapData.layers[L][tx][ty] == kEmptyCell;
      if (!alone || CoveredByCharacter(tx, ty)) continue;
      int r = 0, g = 0, b = 0, a = 0;
      DxGetSoftImagePixel(chips, c % 8 * C + C / 2, c / 8 * C + C / 2, &r, &g, &b, &a);
      const uint32_t want = DxPackColor(r, g, b) & 0xFFFFFF;
      EXPECT_EQ(DxGetPixel(tx * C + C / 2, ty * C + C / 2) & 0xFFFFFF, want) << tx << "," << ty << " chip " << c;
      ++checked;
    }
  DxDeleteSoftImage(chips);
  EXPECT_GT(checked, 100);
}

// The village as the start map, of this game and of every new one: the title map's own
// tiles lie under its pictures.
void StartInTheVillage() {
  int* startMap = SystemDatabase.IntCell(7, 0, 0);
  ASSERT_NE(startMap, nullptr);
  *startMap = 0;
  if (MapTransfer.pending) MapTransfer.mapId = 0;  // the start-up asked for it already
  // A new game reads the system database from the data folder again.
  Database stored;
  stored.kind = kSystemDatabaseKind;
  const std::string base = BasicDataFolderName + "SysDataBase";
  ASSERT_TRUE(LoadDatabaseFiles(stored, base, DataLoaderText));
  ASSERT_NE(stored.IntCell(7, 0, 0), nullptr);
  *stored.IntCell(7, 0, 0) = 0;
  const std::vector<uint8_t> bytes = BuildDatabaseDataFile(stored, {});
  std::ofstream(GameFolder + DataFolderPath + base + ".dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(PlayerRun, StopsAfterTheFrameLimitWithTheStartMapOnScreen) {
  StartInTheVillage();
  SceneLoopOptions o;
  o.frames = 3;
  o.gameFolder = folder_ + "/";
  bool failed = true;
  EXPECT_EQ(RunSceneLoop(o, &failed), 3);
  EXPECT_FALSE(failed);
  EXPECT_EQ(GameMap.mapId, *SystemDatabase.IntCell(7, 0, 0));
  ExpectMapOnScreen();
}

TEST_F(PlayerRun, ReturnToTheTitleStartsAfresh) {
  StartInTheVillage();
  SceneLoopOptions o;
  o.frames = 2;
  RunSceneLoop(o, nullptr);
  const int startMap = *SystemDatabase.IntCell(7, 0, 0);
  ASSERT_EQ(GameMap.mapId, startMap);
  GamePlayer.x = 17;
  ASSERT_NE(SystemDatabase.IntCell(7, 0, 1), nullptr);
  GameMap.displayX = 640;
  SetVariable(1000000, 42);  // an ordinary variable (as the variable command sets it)
  ASSERT_EQ(GetVariable(1000000), 42);
  GameMap.mapId = 5;         // as if the game had moved on
  // The old game's font overrides: the new game neither draws nor saves them.
  const std::string gameFace = TextFonts.SlotFontNames[1];
  ASSERT_NE(gameFace, "Old Game Face");
  SetFontName(1, "Old Game Face");
  SetFontName(4, "Old Input Face");
  ASSERT_EQ(TextFonts.SlotFontNames[1], "Old Game Face");
  AskScene(0);               // the return-to-title command
  o.frames = 3;
  RunSceneLoop(o, nullptr);
  EXPECT_EQ(SceneInEffect(), 1);
  EXPECT_EQ(GameMap.mapId, startMap);
  EXPECT_FALSE(MapTransfer.pending);
  EXPECT_EQ(GamePlayer.x, 2 * *SystemDatabase.IntCell(7, 0, 1));  // at the start location again
  EXPECT_EQ(GetVariable(1000000), 0);
  EXPECT_EQ(TextFonts.overrides.FontNames[1], "");
  EXPECT_EQ(TextFonts.SlotFontNames[1], gameFace) << "what is drawn is what a save holds";
  EXPECT_EQ(TextFonts.DefaultFontName, TextFonts.LanguageFontName);
  ExpectMapOnScreen();
}

// The demo starts on its title map: an auto-run event asks New game / Continue / Quit with
// the cursor on New game and no message before it; the decide key held for two passes
// starts the game in the village at (10, 8) facing down.
// Waits for the map events' auto-run start and the transfer command (the map-events work):
// until they land, the title event does not start.
TEST_F(PlayerRun, TheTitleAsksAndNewGameStartsInTheVillage) {
  const int titleMap = *SystemDatabase.IntCell(7, 0, 0);
  SceneLoopOptions o;
  o.frames = 20;
  RunSceneLoop(o, nullptr);
  ASSERT_EQ(GameMap.mapId, titleMap);
  EXPECT_EQ(GetStringVariable(9900033), "BGM/title.ogg") << "the title's own music";
  EXPECT_EQ(WindowRequests.choice.Count, 3);
  EXPECT_EQ(LiveChoiceWindow.Cursor, 0);
  EXPECT_EQ(LiveMessageWindow.Showing, 0);
  EXPECT_EQ(LiveChoiceWindow.Showing, 1);
  for (int pass = 0; pass < 2; ++pass) dxtest::PushKeyState({DX_KEY_RETURN});
  for (int pass = 0; pass < 40; ++pass) dxtest::PushKeyState({});
  o.frames = 42;
  RunSceneLoop(o, nullptr);
  EXPECT_EQ(GameMap.mapId, 0);
  EXPECT_EQ(GamePlayer.x, 20);
  EXPECT_EQ(GamePlayer.y, 16);
  EXPECT_EQ(GamePlayer.direction, 2);
  EXPECT_EQ(GetVariable(2000070), 1);  // the mark every save of a game begun here carries
  EXPECT_EQ(GetStringVariable(9900033), "BGM/village.ogg") << "and the village's";
  dxtest::ClearScriptedInput();
}

TEST_F(PlayerRun, EndsWhenTheWindowIsClosed) {
  dxtest::SimulateWindowClose();
  SceneLoopOptions o;
  EXPECT_EQ(RunSceneLoop(o, nullptr), 0);
  EXPECT_EQ(SceneInEffect(), -1);
}

TEST_F(PlayerRun, ScreenshotIsTakenWhenTheWindowClosesEarly) {
  dxtest::SimulateWindowClose();
  SceneLoopOptions o;
  o.frames = 30;
  o.screenshot = ::testing::TempDir() + "early.png";
  std::remove(o.screenshot.c_str());
  bool failed = true;
  RunSceneLoop(o, &failed);
  EXPECT_FALSE(failed);
  FILE* f = std::fopen(o.screenshot.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (f) std::fclose(f);
  std::remove(o.screenshot.c_str());
}

TEST_F(PlayerRun, ReportsAnUnwritableScreenshot) {
  SceneLoopOptions o;
  o.frames = 1;
  o.screenshot = "/nonexistent-folder/out.png";
  bool failed = false;
  RunSceneLoop(o, &failed);
  EXPECT_TRUE(failed);
}

}  // namespace

// Start-up on the demo game reads its basic data, databases, common events and tile sets.
TEST(PlayerOnDemoGame, StartupReadsTheGameData) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const std::string demo = std::string(PLAYER_BINARY_DIR) + "/demo/game";
  ASSERT_TRUE(std::filesystem::is_directory(demo + "/Data/BasicData"));
  PlayerOptions o;
  std::string err;
  ASSERT_TRUE(ParsePlayerArguments({demo}, "/", &o, &err)) << err;
  o.hiddenWindow = true;
  std::string failed;
  ASSERT_TRUE(RunStartup(o, &failed)) << failed;
  EXPECT_EQ(GameDataVersion, 356);
  ASSERT_NE(GameBasicSettings.GameTitle, nullptr);
  EXPECT_EQ(*GameBasicSettings.GameTitle, "デモゲーム：小さな村");
  EXPECT_EQ(SystemLanguage, 0);  // a Japanese game: the engine's texts in Japanese too
  EXPECT_GT(GameCommonEvents.Size(), 1u);
  ASSERT_GE(GameTilesets.Size(), 1u);
  EXPECT_FALSE(GameTilesets[0].name.empty());
  EXPECT_GT(SystemDatabase.TypeCount(), 20);
  EXPECT_GT(VariableDatabase.TypeCount(), 0);
  EXPECT_EQ(LastErrorText, "");
  ShutdownPlayer();
}

namespace {

TEST(PlayerSettings, TheShutDownWritesGameIniAndTheNextStartReadsIt) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  char base[] = "/tmp/player-settings-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const std::string folder = base;
  {
    std::ofstream ini(folder + "/Game.ini", std::ios::binary);
    ini << "[DEFAULT]\r\nStart=4\r\nFrameSkip=2\r\nF12_Reset=0\r\n";
  }
  PlayerOptions o;
  std::string err, failed;
  ASSERT_TRUE(ParsePlayerArguments({folder}, "/", &o, &err));
  o.hiddenWindow = true;
  ASSERT_TRUE(RunStartup(o, &failed)) << failed;
  EXPECT_EQ(GameIni.Start, 4);
  EXPECT_EQ(FunctionKeySettings.FrameSkip, 2);
  EXPECT_EQ(FunctionKeySettings.F12Reset, 0);
  GameIni.SEandBGM = 1;
  ShutdownPlayer();
  ResetGameState();

  ASSERT_TRUE(RunStartup(o, &failed)) << failed;
  EXPECT_EQ(GameIni.SEandBGM, 1);
  EXPECT_EQ(GameIni.Start, 4);
  EXPECT_EQ(FunctionKeySettings.F12Reset, 0);
  ShutdownPlayer();
  ResetGameState();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
