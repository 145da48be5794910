// The map's, the pictures' and the input enables' parts of a save, written and read by
// their owners' own routines.
#include <vector>

#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/xy_array.h"
#include "picture/picture_list.h"
#include "display/scene_requests.h"
#include "display/screen.h"
#include "gamedata/game_data_version.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "save/save_apply.h"
#include "save/save_commands.h"
#include "save/save_snapshot.h"
#include "save_fixture.h"
#include "support/headless_kit.h"
#include "sound_input/input.h"
#include "text/font_settings.h"

using namespace savetest;

namespace {

class SavePartsTest : public SaveTest {
 protected:
  void TearDown() override {
    SceneRequests.reloadPending = false;
    SaveTest::TearDown();
  }
  static void Show(int32_t id, int32_t x) {
    PictureShowRequest r;
    r.source = "<SAVED>";  // a name that loads no image: the test needs no files
    r.show = {.divisionsX = 1, .divisionsY = 1, .x = x, .y = 7, .pattern = 1, .opacity = 255, .zoomX = 100,
              .zoomY = 100, .colour = 100 * 65536 + 100 * 256 + 100};
    GamePictures.Show(id, id, r, false);
  }
  static std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (const Game_Picture& p : GamePictures.pictures) ids.push_back(p.id);
    return ids;
  }
};

TEST_F(SavePartsTest, MapAndPicturesComeBackWithAnAppliedLoad) {
  GameMap.Load(0);
  ASSERT_EQ(SceneInEffect(), 1);
  GameMap.displayX = 64;
  GameMap.displayY = 32;
  for (int32_t id : {1, 100000, -5}) Show(id, id == 1 ? 10 : 0);
  PictureMoveArgs move;
  move.x = 40;
  move.frames = 30;
  GamePictures.Find(1)->Move(move, 0, false);
  GamePictures.Find(-5)->Erase(0, 20, kColourWordKeep);
  MakeLiveState(3);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));

  GamePictures.Clear(false);
  Show(7, 0);
  GameMap.displayX = 0;
  MakeLiveState(4);
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(SceneInEffect(), 1);
  ExpectLiveState(3);
  EXPECT_EQ(GameMap.displayX, 64);
  EXPECT_EQ(GameMap.displayY, 32);
  EXPECT_EQ(GameMap.GetWidth(), 4);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{-5, 1, 100000}));
  EXPECT_EQ(GamePictures.Find(1)->x, 40);
  EXPECT_EQ(GamePictures.Find(1)->framesTotal, 30);
  EXPECT_FALSE(GamePictures.Find(-5)->erased);

  // A snapshot read passes the pictures without touching the live ones.
  LiveSaveManager.Clear();
  GamePictures.Clear(false);
  EXPECT_TRUE(LoadGame(1, false, false, "Save/SaveData"));
  EXPECT_TRUE(GamePictures.pictures.empty());
  EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"SaveData01.sav"});
}

TEST_F(SavePartsTest, ACutPictureRecordIsDamageAndTheLivePicturesStay) {
  Show(1, 5);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  SavePath path;
  ASSERT_TRUE(BuildSavePath(1, "Save/SaveData", path));
  SaveSnapshot& snapshot = LiveSaveManager.Snapshot(path.key);
  ASSERT_GT(snapshot.pictureSection.size(), 10u);
  snapshot.pictureSection.resize(10);  // the count says 1, the record ends early
  ASSERT_TRUE(LiveSaveManager.WriteFile(kSaveReportNone, path.fullPath));

  GamePictures.Clear(false);
  Show(9, 1);
  LiveSaveManager.Clear();
  EXPECT_FALSE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(Ids(), std::vector<int32_t>{9});
  EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"SaveData01.sav.broken"});
}

// The same with the kit's 64 x 64 back screen, for pictures that are drawn.
class SavePartsOnScreenTest : public SavePartsTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }
};

// A picture made from XY arrays is made again from the loaded arrays: the same size and
// the same pixels on the screen, by number and by name.
TEST_F(SavePartsOnScreenTest, AnXYArrayPictureIsDrawnAgainAfterAnAppliedLoad) {
  constexpr int kW = 4, kH = 3;
  const auto pixels = []() {
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxDrawRect(0, 0, 16, 16, DxPackColor(0, 0, 0), 1);
    GamePictures.Find(1)->Draw(true);
    std::vector<uint32_t> read;
    for (int y = 0; y < kH + 1; ++y)
      for (int x = 0; x < kW + 1; ++x) read.push_back(DxGetPixel(x, y) & 0xFFFFFFu);
    return read;
  };
  for (const std::string name : {"<XY_IMAGE/A=1/R=2/G=3/B=4>", "<XYN_IMAGE/A=a/R=r/G=g/B=b>"}) {
    SCOPED_TRACE(name);
    LiveXYArrays.Clear();
    GamePictures.Clear(false);
    const char* names[4] = {"a", "r", "g", "b"};
    for (int c = 0; c < 4; ++c) {
      XYArray array(kW, std::vector<int32_t>(kH, 255));
      for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y)
          if (c > 0) array[x][y] = 20 * c + 50 * x + 60 * y;
      LiveXYArrays.byNumber[c + 1] = array;
      LiveXYArrays.byName[names[c]] = array;
    }
    PictureShowRequest r;
    r.source = name;
    r.show = {.divisionsX = 1, .divisionsY = 1, .pattern = 1, .opacity = 255, .zoomX = 100, .zoomY = 100,
              .colour = 100 * 65536 + 100 * 256 + 100};
    GamePictures.Show(1, 1, r, false);
    ASSERT_NE(GamePictures.Find(1), nullptr);
    const std::vector<uint32_t> shown = pixels();
    EXPECT_EQ(shown[1 * (kW + 1) + 2], DxPackColor(20 + 100 + 60, 40 + 100 + 60, 60 + 100 + 60) & 0xFFFFFFu);
    EXPECT_EQ(shown[kW], 0u) << "right of the image";
    ASSERT_TRUE(SaveGame(1, "Save/SaveData"));

    LiveXYArrays.Clear();
    GamePictures.Clear(false);
    LiveSaveManager.Clear();
    ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
    const Game_Picture* loaded = GamePictures.Find(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::make_tuple(loaded->width, loaded->height, loaded->sourceKind, loaded->notReady),
              std::make_tuple(kW, kH, 3, false));
    EXPECT_EQ(pixels(), shown);
  }
}

// The save command stores the input switches with the game; an applied load sets them back.
TEST_F(SavePartsTest, TheSaveCommandKeepsTheInputEnables) {
  InputState.DecideEnabled = 0;
  InputState.PlayerUpEnabled = 0;
  InputState.KeyEnabled[30] = 0;
  InputState.PadEnabled = 0;
  SaveLoadRequest save;
  save.operation = kSaveOperation;
  save.slot = 1;
  EXPECT_FALSE(StartSaveLoadCommand(save));

  InputState.Reset();
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(InputState.DecideEnabled, 0);
  EXPECT_EQ(InputState.PlayerUpEnabled, 0);
  EXPECT_EQ(InputState.KeyEnabled[30], 0);
  EXPECT_EQ(InputState.PadEnabled, 0);
  EXPECT_EQ(InputState.CancelEnabled, 1);
  EXPECT_EQ(InputState.KeyEnabled[31], 1);
  EXPECT_EQ(InputState.MouseEnabled, 1);
}

// The tone, the flash and the chosen transition are the screen's: a save keeps them and an
// applied load puts them back, the transition chosen again; a game saved with the defaults
// puts the defaults back over a changed screen.
TEST_F(SavePartsTest, TheScreensToneAndTransitionComeBackWithAnAppliedLoad) {
  Screen.ChooseTransition(-1, 45, true);
  Screen.tone.StartTone({-40, 0, 80}, 12);
  Screen.tone.StartFlash({300, 0, 0}, 7);
  SaveLoadRequest save;
  save.operation = kSaveOperation;
  save.slot = 1;
  EXPECT_FALSE(StartSaveLoadCommand(save));
  save.slot = 2;
  Screen.ChooseTransition(-1, 20, false);
  Screen.tone = ScreenTone{};
  EXPECT_FALSE(StartSaveLoadCommand(save));

  Screen.ChooseTransition(-1, 99, false);
  Screen.tone.StartTone({1, 1, 1}, 3);
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(Screen.chosenTransition.frames, 45);
  EXPECT_EQ(Screen.chosenTransition.byImage, 1);
  EXPECT_EQ(Screen.TransitionFrames, 45) << "the transition is chosen again";
  EXPECT_EQ(Screen.TransitionFlag, 1);
  EXPECT_EQ(Screen.tone.ToneTarget, (ToneRgb{-40, 0, 80}));
  EXPECT_EQ(Screen.tone.ToneFramesLeft, 12);
  EXPECT_EQ(Screen.tone.FlashColour, (ToneRgb{300, 0, 0}));

  Screen.ChooseTransition(-1, 99, false);
  Screen.tone.StartTone({1, 1, 1}, 3);
  ASSERT_TRUE(LoadGame(2, true, false, "Save/SaveData"));
  EXPECT_EQ(Screen.TransitionFrames, 20);
  EXPECT_EQ(Screen.TransitionFlag, 0);
  EXPECT_EQ(Screen.tone.ToneFramesLeft, -1);
  EXPECT_EQ(Screen.tone.ToneTarget, (ToneRgb{0, 0, 0}));
}

// The system-value slots are kept with the game: a snapshot carries a copy of its own (its
// store reads and writes that copy, and a single-value read of the file answers what was
// saved), an applied load puts the saved values back, and the fresh game of a replay and a
// return to the title give the defaults again.
TEST_F(SavePartsTest, TheSystemSlotsTravelWithSnapshotsAndLoads) {
  struct Case {
    int n;  // system variable 9000000 + n
    int32_t saved, later;
  } const cases[] = {{9, 77, 5}, {41, -300, 12}, {100, 40, 90}, {52, 150, 160}};
  for (const Case& c : cases) LiveVariables.SetSystemVariable(c.n, c.saved);
  LiveSystemSlots.messageTexts[0] = "saved";
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));

  SaveSnapshot copy;
  copy.CopyFromLive();
  for (const Case& c : cases) {
    EXPECT_EQ(copy.variables.GetSystemVariable(c.n), c.saved) << c.n;
    copy.variables.SetSystemVariable(c.n, c.later);
    EXPECT_EQ(LiveVariables.GetSystemVariable(c.n), c.saved) << c.n << ": a snapshot's write stays in it";
    LiveVariables.SetSystemVariable(c.n, c.later);
    EXPECT_EQ(ReadSaveVariable(1, 9000000 + c.n, "Save/SaveData"), c.saved) << c.n;
  }
  LiveSystemSlots.messageTexts[0] = "later";

  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  for (const Case& c : cases) EXPECT_EQ(LiveVariables.GetSystemVariable(c.n), c.saved) << c.n;
  EXPECT_EQ(LiveSystemSlots.messageTexts[0], "saved");

  const SystemSlots defaults;
  ResetLiveGameForReplay();
  for (const Case& c : cases) EXPECT_EQ(LiveSystemSlots.value[c.n], defaults.value[c.n]) << c.n;
  EXPECT_EQ(LiveSystemSlots.keyboardKeys, defaults.keyboardKeys);
  for (const Case& c : cases) LiveVariables.SetSystemVariable(c.n, c.saved);
  ResetGameState(/*playOnly=*/true);
  EXPECT_EQ(LiveSystemSlots.value[9], defaults.value[9]);
  EXPECT_EQ(LiveSystemSlots.keyboardKeys, defaults.keyboardKeys);
  EXPECT_EQ(LiveSystemSlots.messageTexts[0], "");
}

// What the screen keeps for the running frame only is not saved: an applied load unfreezes
// the map's drawing and asks for no capture, and the saved map effects come back.
TEST_F(SavePartsTest, AnAppliedLoadUnfreezesAndKeepsTheSavedMapEffects) {
  Screen.mapEffects.SetMapEffectSetting(true);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  Screen.mapEffects.SetMapEffectSetting(false);
  Screen.ScreenUpdatesOn = 0;
  Screen.captures.RequestMapCapture();
  Screen.captures.RequestScreenCapture();
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(Screen.ScreenUpdatesOn, 1) << "a loaded game is not frozen";
  EXPECT_EQ(Screen.captures.MapCaptureRequested, 0);
  EXPECT_EQ(Screen.captures.ScreenCaptureRequested, 0);
  EXPECT_EQ(Screen.mapEffects.MapEffectSetting, 1);
}

// A load from the title after a restart (following never switched on in this run) and one in
// play (following switched off since the save) both leave the party following the player.
TEST_F(SavePartsTest, AfterAnyLoadThePartyFollowsThePlayer) {
  for (bool followingAtLoad : {false, true}) {
    SCOPED_TRACE(followingAtLoad);
    PartyFollowing = true;
    ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
    PartyFollowing = followingAtLoad;
    ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
    EXPECT_TRUE(PartyFollowing);
  }
}

// A font override saved with the game is in use again after the load; one made after the
// save is gone.
TEST_F(SavePartsTest, AnAppliedLoadPutsTheSavedFontOverridesBack) {
  GameDataVersion = 350;
  SetupFontsForLanguage();
  const std::string basic1 = TextFonts.SlotFontNames[1];
  const std::string basic2 = TextFonts.SlotFontNames[2];
  ASSERT_NE(basic1, "Saved Face");
  SetFontName(1, "Saved Face");
  SetFontName(4, "Saved Input Face");
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));

  SetFontName(1, "");
  SetFontName(2, "Later Face");
  SetFontName(4, "");
  ASSERT_EQ(TextFonts.SlotFontNames[1], basic1);
  ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
  EXPECT_EQ(TextFonts.SlotFontNames[1], "Saved Face");
  EXPECT_EQ(TextFonts.SlotFontNames[2], basic2) << "an override made after the save";
  EXPECT_EQ(TextFonts.overrides.FontNames[1], "Saved Face");
  EXPECT_EQ(TextFonts.overrides.FontSlotValues[1], 1);
  EXPECT_EQ(TextFonts.overrides.FontNames[2], "");
  EXPECT_EQ(TextFonts.DefaultFontName, "Saved Input Face");
}

}  // namespace
