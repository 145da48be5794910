// System variables 9000000 + n: the numbered engine settings and measurements, and
// what writing them does to the window, sound, input and the map.
// Most live in the slots of a store's screen-and-sound record, so a snapshot's
// store changes only the snapshot; the numbers that reach the running game (sound,
// input, display, map scroll, the random seed, the live-record slots) act on the
// live objects whichever store is used, except where only the live store may.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include "scene/system_value_effects.h"

#include "display/display_state.h"
#include "display/game_screen_sound.h"
#include "display/screen.h"
#include "gamedata/frame_state.h"
#include "gamedata/system_links.h"
#include "gamedata/game_data_version.h"
#include "gamedata/system_values.h"
#include "map/game_map.h"
#include "platform/dx.h"
#include "platform/dx_system.h"
#include "sound_input/download_state.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/input.h"
#include "sound_input/key_config.h"
#include "sound_input/sound_manager.h"
#include "text/window_requests.h"

namespace {

// Windowed is 1, scaled full screen is 0 and full-screen mode is -1. Reading 138 turns -1 back
// into 2.
void SetWindowModeSetting(int flag) { GameIni.WindowModeFlag = flag; }

void SystemMousePosition(int* x, int* y) {
  *x = InputState.MouseX;
  *y = InputState.MouseY;
}

// Current and previous coordinates are set together, so the two agree right after the write.
void SetSystemMouseCoordinate(bool horizontal, int32_t v) {
  if (horizontal) {
    InputState.MouseX = InputState.PrevMouseX = v;
  } else {
    InputState.MouseY = InputState.PrevMouseY = v;
  }
}

int32_t SystemMouseState() { return InputState.mouseStateValue; }

void SetSystemMouseVisibleOption(int visible) {
  InputState.mouseVisibleOption = static_cast<uint8_t>(visible != 0 ? 1 : 0);
}

bool SystemPlayerMoving() { return GamePlayer.UpdateMovingFlag(); }

// An inverted range is raised to its low end, so Clamp(5, 10, 3) gives 10. Callers keep lo and hi
// inside the 32-bit range, because the result is cast to int32_t.
int32_t Clamp(int64_t v, int64_t lo, int64_t hi) {
  if (hi < lo) hi = lo;
  return static_cast<int32_t>(std::max(lo, std::min(v, hi)));
}

// a × b / 100 in 64 bits, brought back into the 32-bit range.
int32_t Percent(int64_t a, int64_t b) {
  // Integer division truncates toward zero: Percent(80, 50) = 40, and Percent(-3, 50) = -1.
  // Percent(INT32_MAX, 200) overflows 32 bits and is clamped to INT32_MAX.
  return Clamp(a * b / 100, std::numeric_limits<int32_t>::min(),
               std::numeric_limits<int32_t>::max());
}

// Compares by address, so a snapshot whose contents equal the live record still counts as not
// live.
bool IsLive(const Game_ScreenSound& r) { return &r == &LiveScreenSound; }

// Keeps only the low 16 (or 8) bits, read as signed. 65535 gives -1, 70000 gives 4464, and
// Signed8(200) gives -56.
int32_t Signed16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int32_t Signed8(int32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v)); }

// A missing key answers 0 and inserts nothing, unlike the operator[] writes further down.
int32_t MapValue(const std::map<int32_t, int32_t>& m, int32_t key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

// The selected BGS channel always comes from the live record's slot 99, whichever store is being
// written.
int SelectedChannel() { return LiveScreenSound.systemSlots.value[99]; }

// The map display position answered by 104 and 105: the scroll in pixels, folded into
// the map; with no map (size 0) there is nothing to fold into and the answer is 0.
int32_t ReadDisplayX() {
  int64_t tile = SystemTileSize();
  int64_t mapPixels = static_cast<int64_t>(GameMap.GetWidth()) * tile;
  if (mapPixels <= 0) return 0;
  int64_t x = (GameMap.displayX / 4) % mapPixels;
  while (x > (static_cast<int64_t>(GameMap.GetWidth()) - 10) * tile) x -= mapPixels;
  return static_cast<int32_t>(x);
}

int32_t ReadDisplayY() {
  int64_t tile = SystemTileSize();
  int64_t mapPixels = static_cast<int64_t>(GameMap.GetHeight()) * tile;
  if (mapPixels <= 0) return 0;
  // The same fold as X, with a limit of 7.5 tiles short of the map's height, compared in double
  // because of the half tile. A negative displayY keeps its sign through %, and the loop only ever
  // subtracts.
  int64_t y = (GameMap.displayY / 4) % mapPixels;
  while (static_cast<double>(y) > (GameMap.GetHeight() - 7.5) * static_cast<double>(tile)) {
    y -= mapPixels;
  }
  return static_cast<int32_t>(y);
}

// v is in the game's own pixels (ScreenWidth / scale). A looping map allows half a screen past
// either edge. Otherwise the range is 0 to mapPixels - w; for example, with w = 640 and a
// 1280-pixel map, 900 becomes 640 and is stored as 2560.
void WriteDisplayX(int32_t v) {
  int64_t scale = std::max(ScreenScale, 1);
  int64_t w = ScreenWidth / scale;
  int64_t mapPixels = static_cast<int64_t>(GameMap.GetWidth()) * SystemTileSize();
  int64_t x = GameMap.loopHorizontal != 0 ? Clamp(v, 1 - w / 2, mapPixels - w / 2)
                                          : Clamp(v, 0, std::max<int64_t>(0, mapPixels - w));
  GameMap.displayX = Clamp(x * 4, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
}

// Without vertical looping, a map shorter than the screen makes hi fall below 0, so Clamp pins y
// to 0. A looping map allows half a screen plus one pixel beyond each edge.
void WriteDisplayY(int32_t v) {
  int64_t scale = std::max(ScreenScale, 1);
  int64_t h = ScreenHeight / scale;
  int64_t mapPixels = static_cast<int64_t>(GameMap.GetHeight()) * SystemTileSize();
  int64_t y = GameMap.loopVertical != 0 ? Clamp(v, -h / 2 - 1, mapPixels - h / 2 + 1)
                                        : Clamp(v, 0, mapPixels - h + 1);
  GameMap.displayY = Clamp(y * 4, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
}

// The largest window scale in thousandths (and in percent) that the desktop can show.
// The window magnifies the draw screen (ScreenWidth x ScreenHeight, the game's pixels
// already times ScreenScale); the kit takes no scale above 16.
int64_t MaxWindowScaleThousandths() {
  // The fitting scale is taken in thousandths: 2.5 gives 2500, and anything below 100 or above
  // 16000 is pulled into that range.
  double fit = DxGetFittingWindowScale(ScreenWidth, ScreenHeight);
  return std::clamp<int64_t>(static_cast<int64_t>(fit * 1000.0), 100, 16000);
}

// Only the horizontal scale is answered. If the kit leaves both outputs untouched, the answer is
// 1.0.
double CurrentWindowScale() {
  double sx = 1.0, sy = 1.0;
  DxGetWindowScale(&sx, &sy);
  return sx;
}

void SelectDisplayTarget() {
  DxSetRenderTarget(GameDisplay.GameBuffer != -1 ? GameDisplay.GameBuffer : -1);
}

// Visibility follows the live record's slot 74, not the record being written.
void ApplyMouseVisibility() { DxSetMouseVisible(LiveScreenSound.systemSlots.value[74]); }

// 0 is windowed, 1 is scaled full screen inside the window, and 2 is full-screen mode. Any other
// value changes nothing.
void SetDisplayMode(int32_t v) {
  if (v == 0) {
    int previous = GameIni.WindowModeFlag;
    SetWindowModeSetting(1);
    double scale = CurrentWindowScale();
    // The current window scale is kept. It falls back to 1.0 when it is near zero, or when leaving
    // full-screen mode or scaled full screen.
    if (scale <= 0.01 || previous == 0 || GameDisplay.ScaledFullScreenOn != 0) scale = 1.0;
    DxRestoreWindow();
    DxSetWindowedMode(1);
    GameDisplay.SetScaledFullScreen(false, false);
    SelectDisplayTarget();
    ApplyMouseVisibility();
    DxSetWindowStyle(7);
    // The scale is set 0.01 above the target first and then to the target, so the final call
    // always differs from the scale in place.
    DxSetWindowScale(scale + 0.01);
    DxSetWindowStyle(7);
    DxSetWindowScale(scale);
    DxApplyWindowCursor();
    int x = 0, y = 0;
    DxGetWindowOrigin(&x, &y);
    // A window whose top edge lies above the desktop is moved down to y 0, keeping its x.
    if (y < 0) DxMoveWindowTo(x, 0);
  } else if (v == 1) {
    DxRestoreWindow();
    DxSetWindowedMode(1);
    SetWindowModeSetting(0);
    GameDisplay.SetScaledFullScreen(true, false);
    SelectDisplayTarget();
    ApplyMouseVisibility();
  } else if (v == 2) {
    // Scaled full screen is switched off and the render target chosen before windowed mode is
    // left.
    SetWindowModeSetting(-1);
    GameDisplay.SetScaledFullScreen(false, false);
    SelectDisplayTarget();
    DxSetWindowedMode(0);
    ApplyMouseVisibility();
  }
}

// The same reading as the clock family: 76 ignores source and offset, and 82 plus any unmatched
// number answers the second.
int32_t ReadTime(int n) {
  const ScreenSystemFields& f = Screen.sys;
  int64_t now = DxGetCalendarSeconds();
  DxCalendarTime t;
  if (n == 76) {
    DxBreakDownTime(now, false, &t);
    return t.daylightSaving;
  }
  DxBreakDownTime(now + f.timeOffsetSeconds, f.timeSource == 1, &t);
  switch (n) {
    case 77: return t.year;
    case 78: return t.month;
    case 79: return t.day;
    case 80: return t.hour;
    case 81: return t.minute;
    default: return t.second;
  }
}

// A channel's volume-transition counter; a channel that never had one is idle (-1).
int32_t& FadeCounter(std::map<int32_t, int32_t>& counters, int32_t channel) {
  // try_emplace adds -1 only for an absent channel and leaves an existing counter as it is. The
  // reference it returns lets callers test and restart the counter in place.
  return counters.try_emplace(channel, -1).first->second;
}

// BGM volume in percent of the BGM volume base (100); BGS volume likewise of 101, for
// the selected channel. Both change over three frames when no change is running.
void WriteBgmVolume(int32_t v) {
  SoundManager& sm = LiveSoundManager;
  // A three-frame change starts only when none is running (counter below 0). A running change
  // keeps its remaining frames but gets the new target.
  if (sm.bgmFadeFramesLeft < 0) sm.bgmFadeFramesLeft = sm.bgmFadeFramesTotal = 3;
  sm.bgmFadeInStartVolume = sm.bgmTargetVolume;
  sm.bgmPreviousVolume = sm.bgmTargetVolume;
  // The written percent is scaled by the base in slot 100: v 80 with base 50 gives a target of 40.
  // Slot 95 and lastBgmVolume keep the raw 80, so a later base write can rescale it.
  sm.bgmTargetVolume = Percent(v, LiveScreenSound.systemSlots.value[100]);
  LiveScreenSound.systemSlots.value[95] = v;
  Screen.sys.lastBgmVolume = v;
}

void WriteBgsVolume(int32_t v) {
  SoundManager& sm = LiveSoundManager;
  int c = SelectedChannel();
  // The BGS counterpart works per selected channel; a channel never faded starts its three frames
  // here.
  int32_t& left = FadeCounter(sm.bgsFadeFramesLeft, c);
  if (left < 0) {
    left = 3;
    sm.bgsFadeFramesTotal[c] = 3;
  }
  int32_t target = MapValue(sm.bgsTargetVolume, c);
  sm.bgsFadeInStartVolume[c] = target;
  sm.bgsPreviousVolume[c] = target;
  sm.bgsTargetVolume[c] = Percent(v, LiveScreenSound.systemSlots.value[101]);
  LiveScreenSound.systemSlots.bgsVolumes[c] = v;
  Screen.sys.lastBgsVolumes[c] = v;
}

void WriteBgmVolumeBase(Game_ScreenSound& rec, int32_t v) {
  // Only the live record drives the sound: an idle change gets 0 frames left of 1 total. The
  // target is recomputed from the last written volume, so last 80 with base 50 gives 40. Every
  // record stores the base, raised to at least 0.
  if (IsLive(rec)) {
    SoundManager& sm = LiveSoundManager;
    if (sm.bgmFadeFramesLeft < 0) {
      sm.bgmFadeFramesLeft = 0;
      sm.bgmFadeFramesTotal = 1;
    }
    sm.bgmFadeInStartVolume = sm.bgmTargetVolume;
    sm.bgmTargetVolume = Percent(Screen.sys.lastBgmVolume, v);
  }
  rec.systemSlots.value[100] = std::max(v, 0);
}

void WriteBgsVolumeBase(Game_ScreenSound& rec, int32_t v) {
  if (IsLive(rec)) {
    SoundManager& sm = LiveSoundManager;
    // Each channel known to this record is rescaled. A channel with no last volume recorded gets a
    // target of 0.
    for (const auto& [c, number] : rec.systemSlots.bgsNumbers) {
      (void)number;
      int32_t& left = FadeCounter(sm.bgsFadeFramesLeft, c);
      if (left < 0) {
        left = 0;
        sm.bgsFadeFramesTotal[c] = 1;
      }
      sm.bgsFadeInStartVolume[c] = MapValue(sm.bgsTargetVolume, c);
      sm.bgsTargetVolume[c] = Percent(MapValue(Screen.sys.lastBgsVolumes, c), v);
    }
  }
  rec.systemSlots.value[101] = std::max(v, 0);
}

void WriteBgmSpeed(int32_t v) {
  SoundManager& sm = LiveSoundManager;
  sm.bgmTempo = v;
  // MIDI takes the percent as a master tempo factor, so 150 gives 1.5, and midiTempo is set to -1.
  // Other BGM sets the handle's frequency to base × v / 100, so 44100 at 50 gives 22050.
  if (sm.currentBgmIsMidi != 0) {
    sm.midiTempo = -1;
    sm.SetMidiMasterTempo(static_cast<float>(v * 0.01));
  } else {
    sm.SetHandleFrequency(sm.currentBgmHandle, Percent(sm.BaseFrequency(sm.currentBgmHandle), v));
  }
}

void WriteBgsSpeed(int32_t v) {
  SoundManager& sm = LiveSoundManager;
  int c = SelectedChannel();
  int32_t handle = MapValue(sm.bgsHandle, c);
  // With no handle on the selected channel, the tempo is not stored either, and reading 98 keeps
  // its old value.
  if (handle == 0) return;
  sm.bgsTempo[c] = v;
  sm.SetHandleFrequency(handle, Percent(sm.BaseFrequency(handle), v));
}

void WritePan(Game_ScreenSound& rec, int n, int32_t v) {
  SoundManager& sm = LiveSoundManager;
  // 93 is the BGM pan, and 94 is the pan of the selected BGS channel; both are bounded to ±255.
  int32_t pan = Clamp(v, -255, 255);
  if (n == 93) {
    sm.bgmPan = sm.bgmPreviousPan = pan;
    rec.systemSlots.value[93] = pan;
    sm.SetHandlePan(sm.currentBgmHandle, pan);
    return;
  }
  int c = SelectedChannel();
  sm.bgsPan[c] = sm.bgsPreviousPan[c] = pan;
  rec.systemSlots.bgsPans[c] = pan;
  sm.SetHandlePan(MapValue(sm.bgsHandle, c), pan);
}

// 136 is in thousandths, bounded to 100..most. 137 is in percent, bounded to 25..most/10, and uses
// the same two-step set as windowed mode. For example, with most = 2500, writing 300 to 137
// becomes 250, set as 2.51 and then 2.50.
void WriteWindowScale(int n, int32_t v) {
  int64_t most = MaxWindowScaleThousandths();
  DxRestoreWindow();
  DxSetWindowStyle(7);
  if (n == 136) {
    int32_t t = Clamp(v, 100, most);
    DxSetWindowScale(t / 1000.0);
    return;
  }
  int32_t p = Clamp(v, 25, std::max<int64_t>(25, most / 10));
  DxSetWindowScale(p / 100.0 + 0.01);
  DxSetWindowStyle(7);
  DxSetWindowScale(p / 100.0);
}

// Only the three basic sizes have codes; any other size answers -1.
int32_t BasicScreenSizeCode() {
  int w = 0, h = 0;
  SystemBasicScreenSize(&w, &h);
  if (w == 320 && h == 240) return 0;
  if (w == 640 && h == 480) return 1;
  if (w == 800 && h == 600) return 2;
  return -1;
}

}  // namespace

// s is the written record's slots. live is used for the numbers that belong to the running game
// whichever store is written, and scale is at least 1 even when ScreenScale is 0 or negative.
void WriteSystemValue(Game_ScreenSound& rec, int n, int32_t v) {
  SystemSlots& s = rec.systemSlots;
  SystemSlots& live = LiveScreenSound.systemSlots;
  int scale = std::max(ScreenScale, 1);
  bool byScreen = SystemLayoutByScreen();
  int tile = SystemTileSize();
  switch (n) {
    case 0: case 7: case 9: case 10: case 11: case 17: case 18: case 19: case 25: case 28:
    case 59: case 60: case 62: case 63: case 64: case 65: case 67: case 68: case 73:
      s.value[static_cast<size_t>(n)] = v;
      return;
    case 1:
      // -1 chooses a layout default. By screen, a width of 640 at scale 1 gives 16; otherwise a
      // 32-pixel tile gives 16.
      s.value[1] = v != -1 ? v : byScreen ? ScreenWidth / 40 / scale : tile / 2;
      return;
    case 2:
      // Default by screen: a height of 480 gives 480 × 9.5 / 15 = 304. By tile, 32 gives 304.
      s.value[2] = v != -1 ? v
                   : byScreen ? static_cast<int32_t>(ScreenHeight * 9.5 / 15.0 / scale)
                              : static_cast<int32_t>(tile * 9.5);
      return;
    case 3:
      s.value[3] = v != -1 ? v : byScreen ? ScreenWidth / 2 / scale : tile * 10;
      return;
    case 4:
      // The tile layout's default is a fixed 170 divided by the scale.
      s.value[4] = v != -1 ? v : byScreen ? ScreenHeight / 5 / scale : 170 / scale;
      return;
    case 5: case 6: case 37: case 40: case 41:
      s.value[static_cast<size_t>(n)] = Signed16(v);
      return;
    case 8:
      rec.messageFontSize = v;
      return;
    case 14:
      s.value[14] = Signed8(v);
      return;
    case 15: case 16:
      // Zero and negative values become 1.
      s.value[static_cast<size_t>(n)] = std::max(v, 1);
      return;
    case 21:
      // 21 to 23 always go to the live slots, whichever store is written.
      live.value[21] = v;
      return;
    case 22:
      live.value[22] = Clamp(v, 0, 3);
      return;
    case 23:
      live.value[23] = std::max(v, 0);
      return;
    case 26: case 27:
      // Before game-data version 230, writes to 26 and 27 are dropped.
      if (GameDataVersion >= 230) s.value[static_cast<size_t>(n)] = v;
      return;
    case 29:
      // The download worker reads the play clock meanwhile.
      std::atomic_ref<int>(LiveScreenSound.ElapsedSeconds).store(v, std::memory_order_relaxed);
      return;
    case 30:
      SetSecondStartMs(v);
      return;
    case 33:
      rec.QualityMode = v;
      SystemSetQualityMode(v);
      return;
    case 36:
      rec.playerImageNumber = static_cast<int16_t>(Signed16(v));
      return;
    case 42:
      s.value[42] = Clamp(v, 0, 3);
      return;
    case 48:
      // Only -1 acts, aborting the download. The download's own values are read back through 43 to
      // 48.
      if (v == -1) AbortDownload();
      return;
    case 52: case 53: case 54:
      SetKeyConfig(v, n - 52, true, &rec);
      return;
    case 55: case 56: case 57:
      SetKeyConfig(v, n - 55, false, &rec);
      return;
    case 61:
      s.value[61] = v;
      // The fog and panorama reload callbacks are called only when they have been set.
      if (Screen.sys.reloadFog != nullptr) Screen.sys.reloadFog();
      return;
    case 66:
      s.value[66] = v;
      if (Screen.sys.reloadPanorama != nullptr) Screen.sys.reloadPanorama();
      return;
    case 71: case 72: {
      int x = 0, y = 0;
      SystemMousePosition(&x, &y);
      // The coordinate not being written is taken from the current input state. With scale 2,
      // writing 100 to 71 places the pointer at x 200 on the draw screen.
      if (n == 71) x = v; else y = v;
      // The kit places the pointer in draw-screen pixels, the game's pixels times the scale.
      GameDisplay.PlaceMouse(Clamp(int64_t{x} * scale, INT32_MIN, INT32_MAX),
                             Clamp(int64_t{y} * scale, INT32_MIN, INT32_MAX));
      SetSystemMouseCoordinate(n == 71, v);
      return;
    }
    case 74:
      // Stored as 0 or 1. Only the live record updates the input option, but the kit's pointer is
      // shown whenever the mouse state is negative or the window is inactive, and otherwise
      // follows the live slot 74.
      s.value[74] = v != 0 ? 1 : 0;
      if (IsLive(rec)) SetSystemMouseVisibleOption(s.value[74]);
      DxSetMouseVisible(SystemMouseState() < 0 || DxIsWindowActive() == 0 ? 1 : live.value[74]);
      return;
    case 75:
      Screen.sys.timeSource = Clamp(v, 0, 1);
      return;
    case 83:
      Screen.sys.timeOffsetSeconds = v;
      return;
    case 87: case 88: case 89: case 90: case 91:
      // Numbers past the record's party list are ignored; reading them answers 0.
      if (static_cast<size_t>(n - 87) < rec.partyImageNumbers.size()) {
        rec.partyImageNumbers[static_cast<size_t>(n - 87)] = v;
      }
      return;
    case 93: case 94:
      WritePan(rec, n, v);
      return;
    case 95:
      WriteBgmVolume(v);
      return;
    case 96:
      WriteBgmSpeed(v);
      return;
    case 97:
      WriteBgsVolume(v);
      return;
    case 98:
      WriteBgsSpeed(v);
      return;
    case 99:
      // The channel selection always lands in the live slots and is kept at 0 or above.
      live.value[99] = std::max(v, 0);
      return;
    case 100:
      WriteBgmVolumeBase(rec, v);
      return;
    case 101:
      WriteBgsVolumeBase(rec, v);
      return;
    case 102:
      s.value[102] = std::max(v, 0);
      return;
    case 104:
      if (IsLive(rec)) WriteDisplayX(v);
      return;
    case 105:
      if (IsLive(rec)) WriteDisplayY(v);
      return;
    case 110:
      SystemRandom(2, static_cast<uint32_t>(v));
      return;
    case 120:
      SetTitleReturnCause(Clamp(v, 0, 2));
      return;
    case 122: case 123: case 127:
      s.value[static_cast<size_t>(n)] = Clamp(v, 0, 1);
      return;
    case 125: {
      int32_t previous = s.value[125];
      // The cache is cleared whenever the raw v differs from the old slot. Writing 20 over a
      // stored 10 therefore clears it, although the slot stays 10.
      s.value[125] = Clamp(v, 1, 10);
      if (previous != v) SystemClearGlyphCache();
      return;
    }
    case 129: case 130:
      s.value[static_cast<size_t>(n)] = Clamp(v, 0, 10000);
      return;
    case 131: case 132:
      s.value[static_cast<size_t>(n)] = Clamp(v, -99999, 99999);
      return;
    case 134: case 135:
      // Values of 1 and above give 1; 0 and below give 0.
      s.value[static_cast<size_t>(n)] = Clamp(v, 0, 1) == 1 ? 1 : 0;
      return;
    case 136: case 137:
      WriteWindowScale(n, v);
      return;
    case 138:
      SetDisplayMode(v);
      return;
    case 140:
      s.value[140] = Clamp(v, 0, 1);
      // The kit option is the inverse of the slot (1 sets 0) and is applied only for the live
      // record.
      if (IsLive(rec)) DxSetScreenCopyOption(s.value[140] == 1 ? 0 : 1);
      return;
    case 146:
      live.value[146] = Clamp(v, 0, 1);
      return;
    case 148:
      MainRoutineSetting = Clamp(v, -1, 5000);
      return;
    case 150:
      StringPostponeMode = Clamp(v, 0, 1);
      return;
    default:
      return;  // read-only or not a system variable
  }
}

// Unknown numbers answer -1. The plain slot numbers answer the given record, while the numbers in
// the live list answer the running game whichever record is passed.
int32_t ReadSystemValue(Game_ScreenSound& rec, int n) {
  const SystemSlots& s = rec.systemSlots;
  const SystemSlots& live = LiveScreenSound.systemSlots;
  int scale = std::max(ScreenScale, 1);
  switch (n) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 9: case 10:
    case 11: case 14: case 15: case 16: case 17: case 18: case 19: case 24: case 25:
    case 26: case 27: case 28: case 37: case 39: case 40: case 41: case 42: case 49:
    case 50: case 59: case 60: case 61: case 62: case 63: case 64: case 65: case 66:
    case 67: case 68: case 73: case 100: case 101: case 102: case 121: case 122: case 123:
    case 125: case 127: case 129: case 130: case 131: case 132: case 134: case 135:
    case 140:
      return s.value[static_cast<size_t>(n)];
    case 8: return rec.messageFontSize;
    case 12: return WindowRequests.message.MessageShowing;
    // Any non-zero live slot 13 reads as 1.
    case 13: return live.value[13] != 0 ? 1 : 0;
    case 20: return WindowRequests.choice.ShownCursor;
    case 21: case 22: case 23: case 93: case 95: case 99: case 146:
      return live.value[static_cast<size_t>(n)];
    case 29:
      return std::atomic_ref<int>(LiveScreenSound.ElapsedSeconds).load(std::memory_order_relaxed);
    case 30: return SystemMillisecondsIntoSecond();
    case 31: return LiveScreenSound.InternalFps;
    case 32: return LiveScreenSound.DrawnFps;
    case 33: return LiveScreenSound.QualityMode;
    case 35: return SystemPlayerMoving() ? 1 : 0;
    case 36: return rec.playerImageNumber;
    case 43: case 44: case 45: case 46: case 47: case 48:
      return Download.Published(n - 43);
    case 51: return Screen.sys.downloadValue;
    case 52: case 53: case 54: return GetKeyConfig(n - 52, true, &rec);
    case 55: case 56: case 57: return GetKeyConfig(n - 55, false, &rec);
    case 69: return Screen.sys.cursorLockOption;
    case 70: return Screen.sys.cursorLockState;
    case 71: case 72: {
      int x = 0, y = 0;
      SystemMousePosition(&x, &y);
      return n == 71 ? x : y;
    }
    case 74: return s.value[74] != 0 ? 1 : 0;
    case 75: return Screen.sys.timeSource;
    case 76: case 77: case 78: case 79: case 80: case 81: case 82: return ReadTime(n);
    case 83: return Screen.sys.timeOffsetSeconds;
    case 84: return BasicScreenSizeCode();
    case 85: return DxIsHardwareRendering() != 0 ? 0 : 1;
    case 87: case 88: case 89: case 90: case 91: {
      size_t i = static_cast<size_t>(n - 87);
      return i < rec.partyImageNumbers.size() ? rec.partyImageNumbers[i] : 0;
    }
    case 94: return MapValue(live.bgsPans, SelectedChannel());
    case 96: return LiveSoundManager.bgmTempo;
    case 97: return MapValue(live.bgsVolumes, SelectedChannel());
    case 98: return MapValue(LiveSoundManager.bgsTempo, SelectedChannel());
    case 104: return ReadDisplayX();
    case 105: return ReadDisplayY();
    case 108: return CommandsThisFrame;
    case 110: return static_cast<int32_t>(SystemRandom(1, 0));
    case 111: return DxIsWindowActive() != 0 ? 1 : 0;
    case 112: return SystemTestPlayFlag();
    case 113: return 0;
    case 114: return GameDataVersion;
    case 115: return SystemLoaderNumber();
    case 116: return ScreenWidth / scale;
    case 117: return ScreenHeight / scale;
    case 118: return SystemBasicByte(0);
    case 119: return ScreenScale;
    case 120: return SystemTitleReturnCause();
    // The small bias before truncation keeps a scale such as 1.4999999 from reading as 1499
    // instead of 1500.
    case 136: return static_cast<int32_t>((CurrentWindowScale() + 0.0001) * 1000);
    case 137: return static_cast<int32_t>((CurrentWindowScale() + 0.001) * 100);
    case 138:
      // The settings flag -1 (full-screen mode) reads as 2. Otherwise 1 means scaled full screen
      // and 0 means windowed, matching what 138 writes.
      if (GameIni.WindowModeFlag == -1) return 2;
      return GameDisplay.ScaledFullScreenOn != 0 ? 1 : 0;
    case 143: return 0;
    case 148: return MainRoutineSetting;
    case 150: return Clamp(StringPostponeMode, 0, 1);
    case 155: return SystemBasicByte(2);
    case 156: return SystemBasicByte(8);
    case 157: return SystemBasicByte(10);
    case 158: return SystemBasicByte(11);
    case 159: return SystemBasicByte(12);
    default:
      return -1;
  }
}

int32_t ReadSystemVariable(Game_Variables& store, int n) {
  // A store with no screen-and-sound record answers 0, which differs from the -1 given for an
  // unknown number.
  Game_ScreenSound* rec = SystemRecordOf(store);
  return rec != nullptr ? ReadSystemValue(*rec, n) : 0;
}

void WriteSystemVariable(Game_Variables& store, int n, int32_t v) {
  // A store with no record takes no write, and nothing reaches the live objects either.
  if (Game_ScreenSound* rec = SystemRecordOf(store)) WriteSystemValue(*rec, n, v);
}
