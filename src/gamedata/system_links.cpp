#include "gamedata/system_links.h"

#include <string>

#include "display/display_state.h"
#include "display/game_screen_sound.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/system_values.h"
#include "interpreter/interpreter_state.h"
#include "map/game_character.h"
#include "platform/dx.h"

#if __has_include("gamedata/basic_settings.h")
#include "gamedata/basic_settings.h"
#define SYSTEM_LINKS_BASIC_SETTINGS 1
#endif
#if __has_include("foundation/frame_counters.h")
#include "foundation/frame_counters.h"
#define SYSTEM_LINKS_FRAME_COUNTERS 1
#endif
#if __has_include("sound_input/input.h")
#include "sound_input/input.h"
#define SYSTEM_LINKS_INPUT 1
#endif
#include "gamedata/random.h"

int32_t BasicDataLoaderNumber = 0;
int GlyphCacheClearCount = 0;

// Values whose owners have not published them yet are kept here, with the answers
// the game sees while nothing has changed them.
namespace {
int32_t titleReturnCause = 0;
#ifndef SYSTEM_LINKS_FRAME_COUNTERS
int64_t secondStartMs = 0;
#endif
#ifndef SYSTEM_LINKS_INPUT
int mouseX = 0, mouseY = 0, mouseState = 0;
std::string proxy, proxyPort;
#endif
}  // namespace

Game_ScreenSound* SystemRecordOf(Game_Variables& store) { return store.screenSound; }

int SystemTestPlayFlag() {
#ifdef SYSTEM_LINKS_FRAME_COUNTERS
  return TestPlayFlag;
#else
  return 0;
#endif
}

int SystemTileSize() {
#ifdef SYSTEM_LINKS_BASIC_SETTINGS
  if (GameBasicSettings.TileSize != nullptr) return *GameBasicSettings.TileSize;
#endif
  return 32;
}

bool SystemLayoutByScreen() { return SystemBasicByte(35) == 1; }

void SystemBasicScreenSize(int* w, int* h) {
  *w = 640;
  *h = 480;
#ifdef SYSTEM_LINKS_BASIC_SETTINGS
  if (GameBasicSettings.BasicScreenWidth != nullptr) *w = *GameBasicSettings.BasicScreenWidth;
  if (GameBasicSettings.BasicScreenHeight != nullptr) *h = *GameBasicSettings.BasicScreenHeight;
#endif
}

int32_t SystemBasicByte(int index) {
#ifdef SYSTEM_LINKS_BASIC_SETTINGS
  if (index >= 0 && static_cast<size_t>(index) < GameBasicSettings.byteFields.size() &&
      GameBasicSettings.byteFields[static_cast<size_t>(index)] != nullptr) {
    return *GameBasicSettings.byteFields[static_cast<size_t>(index)];
  }
  return 0;
#else
  static const int8_t kDefaults[38] = {32, 8, 8, 1, 60, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0, 4, 4, 1, 0,
                                       1,  0, 0, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, -1};
  return index >= 0 && index < 38 ? kDefaults[index] : 0;
#endif
}

int32_t SystemLoaderNumber() { return BasicDataLoaderNumber; }

void SetSecondStartMs(int32_t ms) {
#ifdef SYSTEM_LINKS_FRAME_COUNTERS
  SecondStartMs = ms;
#else
  secondStartMs = ms;
#endif
}

int32_t SystemMillisecondsIntoSecond() {
#ifdef SYSTEM_LINKS_FRAME_COUNTERS
  return MillisecondsIntoSecond();
#else
  int64_t ms = DxGetTickMs() - secondStartMs;
  return ms > 1999 ? 1999 : static_cast<int32_t>(ms);
#endif
}

void SystemSetQualityMode(int mode) {
#ifdef SYSTEM_LINKS_FRAME_COUNTERS
  SetQualityMode(mode);
#else
  mode = mode < 0 ? 0 : mode > 2 ? 2 : mode;
  static const double kFactors[] = {1.0, 0.5, 0.25};
  LiveScreenSound.QualityMode = mode;
  LiveScreenSound.QualityFactor = static_cast<float>(kFactors[mode]);
#endif
}

void SetWindowModeSetting(int flag) {
  GameDisplay.windowModeFlag = flag;
#ifdef SYSTEM_LINKS_INPUT
  WindowModeFlag = flag;
#endif
}

void SystemMousePosition(int* x, int* y) {
#ifdef SYSTEM_LINKS_INPUT
  *x = InputState.mouseX;
  *y = InputState.mouseY;
#else
  *x = mouseX;
  *y = mouseY;
#endif
}

void SetSystemMouseCoordinate(bool horizontal, int32_t v) {
#ifdef SYSTEM_LINKS_INPUT
  if (horizontal) InputState.mouseX = InputState.secondMouseX = v;
  else InputState.mouseY = InputState.secondMouseY = v;
#else
  if (horizontal) mouseX = v; else mouseY = v;
#endif
}

int32_t SystemMouseState() {
#ifdef SYSTEM_LINKS_INPUT
  return InputState.mouseStateValue;
#else
  return mouseState;
#endif
}

void SetSystemMouseVisibleOption(int visible) {
#ifdef SYSTEM_LINKS_INPUT
  InputState.mouseVisibleOption = static_cast<uint8_t>(visible != 0 ? 1 : 0);
#endif
}

bool SystemPlayerMoving() { return GamePlayer.UpdateMovingFlag(); }

uint32_t SystemRandom(int mode, uint32_t value) { return Random(mode, value); }

int32_t SystemTitleReturnCause() { return titleReturnCause; }
void SetTitleReturnCause(int32_t cause) { titleReturnCause = cause; }

void SystemClearGlyphCache() { ++GlyphCacheClearCount; }

std::string SystemProxy(bool port) {
#ifdef SYSTEM_LINKS_INPUT
  return port ? ProxyPort : Proxy;
#else
  return port ? proxyPort : proxy;
#endif
}

void SetSystemProxy(bool port, const std::string& text) {
#ifdef SYSTEM_LINKS_INPUT
  (port ? ProxyPort : Proxy) = text;
#else
  (port ? proxyPort : proxy) = text;
#endif
}

std::string SystemDataFolderName() { return DataFolderName; }
std::string SystemBasicDataFolderName() { return BasicDataFolderName; }

namespace {
std::string InterpreterText(const Game_EventInterpreter& it) {
  std::string text;
  if (it.mapEventId != -1) text += "Ev" + std::to_string(it.mapEventId) + " ";
  if (it.commonEventId != -1) text += "Common" + std::to_string(it.commonEventId);
  int line = it.children.empty() ? it.lineIndex : it.lineIndex - 1;
  return text + " line" + std::to_string(line);
}
}  // namespace

std::string SystemCallChain() {
  const Game_EventInterpreter* it = RunningInterpreter;
  if (it == nullptr) return std::string();
  while (it->caller != nullptr) it = it->caller;
  std::string text = InterpreterText(*it);
  while (!it->children.empty()) {
    it = &it->children.front();
    text += " -> \r\n" + InterpreterText(*it);
  }
  return text;
}
