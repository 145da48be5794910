#include "save/save_apply.h"

#include "display/game_screen_sound.h"
#include "display/screen.h"
#include "foundation/frame_counters.h"
#include "foundation/game_files.h"
#include "foundation/save_buffer.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/replay.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"
#include "map/music_restore.h"
#include "save/save_buffer_scope.h"
#include "save/save_parts.h"
#include "save/save_snapshot.h"

namespace {

// The screen-and-sound record made fresh, all but its root interpreter. The load command
// runs in the root or in a call below it: the root goes idle first, so that its chain is
// retired (it lives until the command returns) and no list of the old game is looked at
// again; the reload that completes the load resets the root.
void FreshScreenSoundKeepingRoot() {
  Game_EventInterpreter& root = LiveScreenSound.rootInterpreter;
  root.ClearState();
  const Game_EventInterpreter kept(root);
  LiveScreenSound = Game_ScreenSound{};
  root = kept;
}

void FreshLiveObjects() {
  const SaveStateParts& parts = CurrentSaveStateParts();
  ClearImageCache();
  Screen.reloadPending = true;
  FreshScreenSoundKeepingRoot();
  GameMap = Game_Map{};
  LiveVariables = Game_Variables{};  // the live store keeps its binding
  GamePlayer = Game_Player{};
  if (parts.readPictures) {
    // An empty section read into the live list empties it.
    uint8_t empty[2] = {0, 0};
    SaveBufferScope scope;
    SaveBuffer.Attach(empty, sizeof empty);
    parts.readPictures(true);
  }
  VariableDatabase = Database{};
  LiveXYArrays.Clear();
}

}  // namespace

void ResetLiveGameForReplay() { FreshLiveObjects(); }

void ApplySaveToLiveGame(DecodedSave& decoded) {
  const SaveStateParts& parts = CurrentSaveStateParts();
  if (parts.stopMusic) parts.stopMusic();
  FreshLiveObjects();
  SetQualityMode(LiveScreenSound.QualityMode);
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
  LiveXYArrays.ReadFromSave();
  if (parts.readMap) parts.readMap(GameMap, true);
  if (parts.readScreenSound) parts.readScreenSound(LiveScreenSound, true);
  TakeSavedMusic(LiveScreenSound);  // the reload plays it again
  LiveVariables.ReadFromSave(true);
  LiveVariables.screenSound.Bind(&LiveScreenSound);
  if (parts.readPlayer) parts.readPlayer(GamePlayer);
  if (parts.readPictures) {
    parts.readPictures(true);
  } else {
    int16_t none = 0;
    SaveBuffer.ReadInt16(none);
  }
  VariableDatabase.ReadFromSave(true);
  LiveReplay.Load();

  if (parts.applyInputEnables) parts.applyInputEnables(LiveScreenSound);
  SetQualityMode(LiveScreenSound.QualityMode);
  // The screen's buffers again, and the transition the saved game had chosen.
  Screen.CreateBuffers();
  Screen.SetTransition(LiveScreenSound.TransitionImageNumber, LiveScreenSound.TransitionFrames,
                       LiveScreenSound.TransitionByImage != 0);
}

void CompleteLoadedSave() {
  Screen.reloadPending = false;
  LoadedThisFrame = false;
  if (GameMap.layersFromMapFile) GameMap.SetMapId(GameMap.mapId);
  RootInterpreter().Reset(true);
}
