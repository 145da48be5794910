#include "app/startup.h"

#include <cstdlib>
#include <filesystem>

#include "app/audio_capture.h"
#include "app/startup_read_ahead.h"
#include "app/subsystem_hooks.h"
#include "app/title_scene.h"
#include "app/unattended_run.h"
#include "app/variable_presets.h"
#include "display/display_state.h"
#include "display/scene_requests.h"
#include "display/screen_mask.h"
#include "foundation/error_report.h"
#include "foundation/foundation_startup.h"
#include "foundation/frame_counters.h"
#include "foundation/function_key_options.h"
#include "foundation/game_state_reset.h"
#include "foundation/stale_temporaries.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/data_loader.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/random.h"
#include "gamedata/replay.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_links.h"
#include "gamedata/tilesets.h"
#include "gamedata/variables.h"
#include "interpreter/download_service.h"
#include "interpreter/event_frame.h"
#include "interpreter/speedup.h"
#include "map/game_map.h"
#include "map/map_units.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "platform/dx_sound.h"
#include "save/save_manager.h"
#include "scene/scene.h"
#include "sound_input/download_state.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/input.h"
#include "sound_input/settings.h"
#include "sound_input/sound_manager.h"
#include "text/choice_window.h"
#include "text/font_settings.h"
#include "text/game_fonts.h"
#include "text/message_window.h"

namespace {

PlayerOptions g_options;

constexpr int kLanguageByte = 17;  // the basic settings' language of the game

bool ParseFrameCount(const std::string& text, int* out) {
  int32_t v = 0;
  if (!ParseInt32(text, &v) || v < 0) return false;
  *out = v;
  return true;
}

// ---- The steps ----------------------------------------------------------------------

bool StepGameFolder(const PlayerOptions& o) {
  // GameFolder, DataFolderPath, TestPlayFlag; the old error log goes; the frame counters
  // start afresh. A game folder that does not exist ends start-up here.
  return StartFoundation({o.gameFolder, o.testPlay});
}

bool StepFoundation(const PlayerOptions&) {
  // Archives serve the files missing from the data folder (after the foundation's start,
  // which clears the lookup).
  RegisterGameDataArchives();
  // The tile-set reader's notices: held with the other start-up reports, a box later on.
  UseSystemMessageBoxes();
  // The modal screens poll through the input, which keeps the key configuration and replays.
  return true;
}

bool StepSettings(const PlayerOptions&) {
  // The input record afresh, and the player's settings from "Game.ini" in the game folder:
  // frame skip, clipboard, F12 reset, screenshot keys and the debug window's size take effect
  // here; the sound, window and download settings wait in GameIni for their subsystems.
  InputState.Reset();
  RemoveStaleTemporaryFiles(GameFolder, "Game.ini");
  GameIniSettings& ini = GameIni;
  int32_t frameSkip = 0;
  ReadGameIni(&ini.Start, &ini.SoftModeFlag, &ini.WindowModeFlag, &ini.SEandBGM, &frameSkip);
  FunctionKeySettings.FrameSkip = frameSkip < 0 || frameSkip > 2 ? 0 : frameSkip;
  return true;
}

bool StepPictures(const PlayerOptions&) {
  // No picture and no picture image survives from an earlier game in this process.
  GamePictures.Clear(true);
  return true;
}

bool StepSaves(const PlayerOptions&) {
  StartSaveManager();
  return true;
}

bool StepDownload(const PlayerOptions&) {
  StartDownloadService();
  return true;
}

bool StepGameData(const PlayerOptions&) {
  // The basic settings: encoding of the game-data texts, the game-data version and the
  // game screen's size. A missing "Game.dat" keeps the defaults; a damaged one has been
  // reported and the defaults stand.
  LoadGameDatFile(BasicDataPath("Game.dat"));
  const int w = GameBasicSettings.BasicScreenWidth ? *GameBasicSettings.BasicScreenWidth : 0;
  const int h = GameBasicSettings.BasicScreenHeight ? *GameBasicSettings.BasicScreenHeight : 0;
  if (w >= 320 && h >= 240 && w <= 4096 && h <= 4096) {
    ScreenWidth = w;
    ScreenHeight = h;
  }
  ScreenScale = 1;
  // The engine's own texts (reports, notices, the settings file's boxes) in the game's
  // language.
  SystemLanguage = EngineTextLanguage(SystemBasicByte(kLanguageByte));
  return true;
}

// The game data as the data folder holds it: the three databases with their name indexes
// and the sound lists' sizes, the common events and the tile sets. Start-up reads it, and
// every new game reads it again, so that nothing an earlier game changed in it (database
// cells, rows and names, CSV reads, imported common events, sounds played by name) carries
// over. False when the databases ask to end the game.
bool ReadGameDataFiles() {
  LoadDatabases(false);
  if (DatabaseFatalShutdownRequested) return false;
  BuildDatabaseNameIndex();
  GameRuntimeSettings.InitSoundListCounts();
  GameCommonEvents = CommonEventList{};
  LoadCommonEventData(GameCommonEvents, BasicDataPath("CommonEvent.dat"));
  GameTilesets = TilesetList{};
  LoadTilesetData(GameTilesets, BasicDataPath("TileSetData.dat"));
  return true;
}

// The game data and the system's font configuration: nothing of it needs the window.
bool ReadGameData() {
  DxLoadFontConfiguration();
  return ReadGameDataFiles();
}

bool StepWindow(const PlayerOptions& o) {
  // SDL's video first, while this is the only thread: it sets the drawing threads' count.
  const bool videoStarted = DxPrepareVideo() == 0;
  if (!WindowCanBeSeen(o, std::getenv("SDL_VIDEODRIVER"), videoStarted ? DxVideoDriver() : std::string())) return false;
  // The sound device opens on a thread of its own while the window and the data are set up;
  // the sound step takes it over (a captured run opens its own device there).
  if (o.audioOut.empty()) DxBeginOpeningSoundDevice();
  // The game data is read on a thread of its own too; the databases step takes it over.
  BeginReadingAhead(ReadGameData);
  DxInitOptions init;
  init.width = ScreenWidth > 0 ? ScreenWidth : 640;
  init.height = ScreenHeight > 0 ? ScreenHeight : 480;
  init.title = "player";
  if (GameBasicSettings.GameTitle && !GameBasicSettings.GameTitle->empty())
    init.title = *GameBasicSettings.GameTitle;
  init.hidden = o.hiddenWindow;
  if (DxInit(init) != 0) return false;
  int dw = 0, dh = 0;
  DxGetDesktopSize(&dw, &dh);
  DesktopWidth = dw;
  DesktopHeight = dh;
  DxSetRunWhileInactive(FunctionKeySettings.RunWhileInactive);
  SetQualityMode(FunctionKeySettings.FrameSkip);
  // The window's messages, the monitors, the scaled full screen when the settings ask.
  DxSetMainWindowHook(MainWindowHook);
  EnumerateMonitors(GameMonitors);
  ScreenCopySetting = DxGetScreenCopyOption() == 1 ? 0 : 1;
  if (GameIni.WindowModeFlag == 0) GameDisplay.SetScaledFullScreen(true, false);
  // The screen's transition and freeze buffers are made by the first transition or freeze
  // (ScreenRecord::PrepareTransition, SetMapDrawingFrozen); the mask starts empty.
  ScreenMask.ReleaseAll();
  return true;
}

bool StepDatabases(const PlayerOptions&) {
  // The game data read while the window opened, with its reports (read here when no window
  // step ran before).
  return FinishReadingAhead(ReadGameData);
}

bool StepVariables(const PlayerOptions&) {
  // After the databases and the common events: the store sizes its sets from them.
  ResetVariableStore();
  return true;
}

// The map's units from the tile size and the screen; the map record at its start.
bool StepMap(const PlayerOptions&) {
  const int tile = GameBasicSettings.TileSize ? *GameBasicSettings.TileSize : 32;
  const int fps = GameBasicSettings.byteFields[4] ? *GameBasicSettings.byteFields[4] : 60;
  SetMapUnits(tile, fps, ScreenWidth, ScreenHeight, ScreenScale);
  GameMap.ResetState();
  // The player and the party were built before the basic settings were read.
  GamePlayer.ApplyMovementSettings();
  for (Game_Character& member : GamePlayer.party) member.ApplyMovementSettings();
  // The screen-and-sound defaults and the system-value slots' that follow the screen, the
  // chip size and the settings.
  LiveScreenSound.SetDefaults();
  LiveSystemSlots.SetDefaults();
  return true;
}

// The event interpreters, once the common events are read: the root reset as root, the
// parallel common events, the common-event name index, at the game's frame rate.
bool StepInterpreters(const PlayerOptions&) {
  RebuildCommonEventIndexes();
  // The speed-up pass resolves its operands in the store made by StepVariables.
  PrecompileCommonEvents();
  StartEventInterpreters(GameBasicSettings.byteFields[4] ? *GameBasicSettings.byteFields[4] : 60);
  return true;
}

bool StepSound(const PlayerOptions& o) {
  // After the databases: the manager's lists are sized from the sound lists. No device
  // (or no MIDI player) leaves the game silent, never stopped.
  LiveSoundManager.CopyAssign(SoundManager());
  LiveSoundManager.ResizeLists();
  if (!o.audioOut.empty()) StartAudioCapture();
  StartSoundDevice();
  return true;
}

// The scene table gets its title scene; the game starts on the map scene at the start
// location.
bool StepScenes(const PlayerOptions&) {
  RegisterTitleScene();
  RequestStartLocation();
  EnterMapScene();
  return true;
}

bool StepText(const PlayerOptions&) {
  // The game's font files, the fonts of its language and the icons.
  StartTextSubsystem();
  return true;
}

bool StepWindowImages(const PlayerOptions&) {
  // The page arrow, the choice frame and the cursor named by the system database.
  LiveMessageWindow.LoadSkin();
  LiveChoiceWindow.LoadImages();
  return true;
}

}  // namespace

const char* PlayerUsage() {
  return "usage: player [GAME_FOLDER] [OPTION ...]\n"
         "Plays the game in GAME_FOLDER (the current folder when none is given).\n"
         "\n"
         "  --help, -h             print this usage and exit\n"
         "  --frames N             quit after N frames\n"
         "  --screenshot FILE      save the last frame as a PNG file\n"
         "  --audio-out FILE.wav   write the sound of the run into a WAV file\n"
         "  --keys FILE            play scripted keys: lines of \"<passes> [KEY ...]\"\n"
         "  --variable ID=VALUE    set a variable before the first frame (repeatable)\n"
         "  --test-play            run as the editor's test play\n"
         "  --hidden               keep the window hidden\n"
         "  --unpaced              no wait between frames (the game's clock still counts them\n"
         "                         whole): for runs that nobody watches\n"
         "  --seed N               start the random numbers from N (1 up) instead of the clock,\n"
         "                         so that a scripted run comes out the same every time\n";
}

int EngineTextLanguage(int32_t languageByte) { return languageByte % 100 <= 1 ? 0 : 1; }

std::string MakeGameFolderPath(const std::string& folder, const std::string& currentFolder) {
  namespace fs = std::filesystem;
  fs::path p = folder.empty() ? fs::path(currentFolder) : fs::path(folder);
  if (p.is_relative()) p = fs::path(currentFolder) / p;
  std::string s = p.lexically_normal().generic_string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

bool ParsePlayerArguments(const std::vector<std::string>& args, const std::string& currentFolder,
                          PlayerOptions* options, std::string* error) {
  PlayerOptions o;
  std::string folder;
  bool haveFolder = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--audio-out") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = "--audio-out needs a file name";
        return false;
      }
      o.audioOut = args[++i];
    } else if (a == "--keys") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = "--keys needs a file name";
        return false;
      }
      o.keysFile = args[++i];
    } else if (a == "--frames" || a == "--screenshot") {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      const std::string& v = args[++i];
      if (a == "--frames") {
        if (!ParseFrameCount(v, &o.frames)) {
          *error = "--frames needs a whole number from 0 up";
          return false;
        }
      } else {
        if (v.empty()) {
          *error = "--screenshot needs a file name";
          return false;
        }
        o.screenshot = v;
      }
    } else if (a == "--variable") {
      VariablePreset preset;
      if (i + 1 >= args.size() || !ParseVariablePreset(args[++i], &preset)) {
        *error = "--variable needs ID=VALUE (whole numbers)";
        return false;
      }
      o.variables.push_back(preset);
    } else if (a == "--test-play") {
      o.testPlay = true;
    } else if (a == "--hidden") {
      o.hiddenWindow = true;
    } else if (a == "--unpaced") {
      o.unpaced = true;
    } else if (a == "--seed") {
      int32_t v = 0;
      if (i + 1 >= args.size() || !ParseInt32(args[++i], &v) || v < 1) {
        *error = "--seed needs a whole number from 1 up";
        return false;
      }
      o.seed = static_cast<uint32_t>(v);
    } else if (a == "--help" || a == "-h") {
      o.showHelp = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      *error = "unknown option " + a;
      return false;
    } else if (!haveFolder) {
      folder = a;
      haveFolder = true;
    } else {
      *error = "more than one game folder given";
      return false;
    }
  }
  o.gameFolder = MakeGameFolderPath(folder, currentFolder);
  *options = o;
  return true;
}

std::vector<StartupStep> StartupSteps() {
  return {
      {"game folder", StepGameFolder},
      {"foundation", StepFoundation},
      {"settings", StepSettings},
      {"game data", StepGameData},
      {"window", StepWindow},
      {"databases", StepDatabases},
      {"variables", StepVariables},
      {"map", StepMap},
      {"interpreters", StepInterpreters},
      {"sound", StepSound},
      {"saves", StepSaves},
      {"download", StepDownload},
      {"text", StepText},
      {"window images", StepWindowImages},
      {"pictures", StepPictures},
      {"scenes", StepScenes},
  };
}

bool RunStartup(const PlayerOptions& options, std::string* failedStep) {
  g_options = options;
  RegisterSubsystemHooks();
  // Every global at its start-of-program state, whatever ran in this process before.
  ResetGameState();
  // No game scene runs yet: reports are held (logged and written to stderr), not dropped.
  HoldReports(true);
  for (const StartupStep& step : StartupSteps()) {
    if (!step.run(g_options)) {
      if (failedStep) *failedStep = step.name;
      // A stop before the databases step: the data read ahead is not taken over.
      AbandonReadingAhead();
      HoldReports(false);
      return false;
    }
  }
  HoldReports(false);
  return true;
}

void ReturnToTitle() {
  // A replay loaded for playback (which the reset keeps) plays its game from the seed the
  // load set, not from a fresh one.
  const bool playing = ReplayPlaying;
  const uint32_t playbackSeed = playing ? Random(1) : 0;
  ResetGameState(/*playOnly=*/true);
  // The new game starts from the game data as start-up read it (see docs/departures.md).
  ReadGameDataFiles();
  LiveSoundManager.ResizeLists();
  // The reset took the old game's font overrides: the slots draw the game's own fonts again.
  SetupFontsForLanguage();
  StepVariables(g_options);
  StepInterpreters(g_options);
  if (playing) Random(2, playbackSeed);
}
