// The map's, the pictures' and the input enables' parts of a save, written and read by
// their owners' own routines.
#include <vector>

#include "gamedata/screen_sound.h"
#include "picture/picture_list.h"
#include "display/scene_requests.h"
#include "gamedata/game_data_version.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "save/save_commands.h"
#include "save_fixture.h"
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

// The save command stores the input switches with the game; an applied load sets them back.
TEST_F(SavePartsTest, TheSaveCommandKeepsTheInputEnables) {
  InputState.DecideEnabled = 0;
  InputState.PlayerUpEnabled = 0;
  InputState.KeyEnabled[30] = 0;
  InputState.PadEnabled = 0;
  SaveLoadRequest save;
  save.operation = kSaveOperation;
  save.slot = 1;
  EXPECT_FALSE(RunSaveLoadCommand(save));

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
  EXPECT_EQ(LiveScreenSound.FontNames[1], "Saved Face");
  EXPECT_EQ(LiveScreenSound.FontSlotValues[1], 1);
  EXPECT_EQ(LiveScreenSound.FontNames[2], "");
  EXPECT_EQ(LiveScreenSound.DefaultFontName, "Saved Input Face");
}

}  // namespace
