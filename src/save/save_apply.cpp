#include "save/save_apply.h"

#include "display/scene_requests.h"
#include "display/screen.h"
#include "display/title_info_mode.h"
#include "foundation/frame_counters.h"
#include "foundation/game_files.h"
#include "foundation/save_buffer.h"
#include "gamedata/database.h"
#include "gamedata/replay.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/music_restore.h"
#include "picture/picture_list.h"
#include "save/save_buffer_scope.h"
#include "save/save_parts.h"
#include "save/save_snapshot.h"
#include "save/screen_sound_part.h"
#include "sound_input/input.h"
#include "sound_input/input_enable_copy.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"
#include "text/font_settings.h"
#include "text/game_fonts.h"

namespace {

void FreshLiveObjects() {
  ClearImageCache();
  SceneRequests.reloadPending = true;
  // The fonts of the language as the game data sets them: no override of the old game stays.
  SetupFontsForLanguage();
  TextFonts.overrides = FontOverrides{};
  ReloadTextResources();
  LiveScreenSound = Game_ScreenSound{};
  LiveSystemSlots = SystemSlots{};
  LiveSoundManager.music = PlayingMusic{};
  Screen.tone = ScreenTone{};
  Screen.chosenTransition = TransitionChoice{};
  Screen.mapEffects = MapEffects{};
  Screen.captures = ScreenCaptures{};  // no capture is asked for; the kit handles stay
  Screen.ScreenUpdatesOn = 1;          // a load unfreezes
  InputState.keptEnables = AllInputEnables();
  // A fresh map: the event runner ends the old map's interpreters when it next looks.
  GameMap = Game_Map{};
  LiveVariables = Game_Variables{};  // the live store keeps its binding
  GamePlayer = Game_Player{};
  {
    // An empty section read into the live list empties it.
    uint8_t empty[2] = {0, 0};
    SaveBufferScope scope;
    SaveBuffer.Attach(empty, sizeof empty);
    ReadPicturesFromSave(true);
  }
  VariableDatabase = Database{};
  LiveXYArrays.Clear();
}

// The sounds the previous game leaves to the manager: those of the (fresh) record's BGM and
// BGS channels, in channel order, then every sound effect queued or still playing.
void ReleasePreviousSounds() {
  LiveSoundManager.Release(kSoundBgm, LiveSoundManager.music.BgmNumber);
  for (const auto& [channel, number] : LiveSystemSlots.bgsNumbers)
    LiveSoundManager.Release(kSoundBgs, number);
  LiveSoundManager.ReleaseSeLists();
}

// Puts each part of a save that was read whole already into the live game.
struct LiveGameReader {
  bool XYArraysPart() {
    LiveXYArrays.ReadFromSave();
    return true;
  }
  bool MapPart() {
    if (!GameMap.ReadState(true)) SaveBuffer.overrun = true;
    return true;
  }
  bool ScreenSoundPart() {
    ReadScreenSoundPart(LiveScreenSoundGroups(), true);
    TakeSavedMusic(LiveSystemSlots, LiveSoundManager.music);  // the reload plays it again
    return true;
  }
  bool VariablesPart() {
    LiveVariables.ReadFromSave(true);
    LiveVariables.screenSound.Bind(&LiveScreenSound, &LiveSystemSlots);
    return true;
  }
  bool PlayerPart() {
    GamePlayer.ReadState();
    // Following is no part of a save: whether the game loads from the title after a restart
    // or in play, the loaded party follows the player.
    PartyFollowing = true;
    return true;
  }
  bool PicturesPart() {
    ReadPicturesFromSave(true);
    return true;
  }
  bool VariableDatabasePart() {
    VariableDatabase.ReadFromSave(true);
    return true;
  }
  // The live recording goes on as it was: a save's replay is read only by a replay load.
  bool ReplayPart() { return SkipReplaySection(); }
};

}  // namespace

void ResetLiveGameForReplay() { FreshLiveObjects(); }

void ApplySaveToLiveGame(DecodedSave& decoded) {
  StopMusicForLoad();
  FreshLiveObjects();
  SetQualityMode(LiveScreenSound.QualityMode);
  ReleasePreviousSounds();
  LoadDatabases(true);  // the system and user databases as the game data holds them
  BuildDatabaseNameIndex();

  // The image was read in full once already; this pass only puts it in place.
  SaveBufferScope scope;
  SaveBuffer.Attach(decoded.bytes.data(), decoded.bytes.size());
  SaveBuffer.position = decoded.imageStart;
  SaveTextIsUtf8 = decoded.textIsUtf8 ? 1 : 0;
  uint8_t marker = 0;
  std::string title;
  int16_t version = 0;
  SaveBuffer.ReadUInt8(marker);
  ReadSaveHeader(title, version);
  WalkSaveParts(LiveGameReader{});

  ApplyInputEnables(InputState.keptEnables);
  SetQualityMode(LiveScreenSound.QualityMode);
  // The screen's buffers again, the transition the saved game had chosen, and the map
  // effects' draw target when an effect runs.
  Screen.CreateBuffers();
  Screen.RestoreChosenTransition();
  if (Screen.mapEffects.EffectMode != 0) Screen.captures.EnsureScreenGraph();
  // The saved game's font overrides, slot by slot.
  const auto savedFontNames = TextFonts.overrides.FontNames;
  for (size_t slot = 0; slot < savedFontNames.size(); ++slot) SetFontName(static_cast<int>(slot), savedFontNames[slot]);
  // Outside test play the window title is built again for the loaded game.
  if (TestPlayFlag == 0) SetInfoMode(kInfoModeRebuildTitle);
}
