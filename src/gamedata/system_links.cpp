#include "gamedata/system_links.h"

#include <string>

#include "display/display_state.h"
#include "display/game_screen_sound.h"
#include "foundation/frame_counters.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/basic_settings.h"
#include "gamedata/random.h"
#include "gamedata/system_values.h"
#include "interpreter/interpreter_state.h"
#include "map/game_character.h"
#include "sound_input/input.h"

int32_t BasicDataLoaderNumber = 0;
int GlyphCacheClearCount = 0;

namespace {
// The reset history (1 after the F12 reset, 2 after the return-to-title command).
int32_t titleReturnCause = 0;
}  // namespace

Game_ScreenSound* SystemRecordOf(Game_Variables& store) { return store.screenSound.Record(); }

int SystemTestPlayFlag() { return TestPlayFlag; }

int SystemTileSize() {
  return GameBasicSettings.TileSize != nullptr ? *GameBasicSettings.TileSize : 32;
}

bool SystemLayoutByScreen() { return SystemBasicByte(35) == 1; }

void SystemBasicScreenSize(int* w, int* h) {
  *w = GameBasicSettings.BasicScreenWidth != nullptr ? *GameBasicSettings.BasicScreenWidth : 640;
  *h = GameBasicSettings.BasicScreenHeight != nullptr ? *GameBasicSettings.BasicScreenHeight : 480;
}

int32_t SystemBasicByte(int index) {
  if (index < 0 || static_cast<size_t>(index) >= GameBasicSettings.byteFields.size()) return 0;
  const int8_t* field = GameBasicSettings.byteFields[static_cast<size_t>(index)];
  return field != nullptr ? *field : 0;
}

int32_t SystemLoaderNumber() { return BasicDataLoaderNumber; }

void SetSecondStartMs(int32_t ms) { SetSecondStartTick(ms); }
int32_t SystemMillisecondsIntoSecond() { return MillisecondsIntoSecond(); }
void SystemSetQualityMode(int mode) { SetQualityMode(mode); }

void SetWindowModeSetting(int flag) {
  WindowModeFlag = flag;
}

void SystemMousePosition(int* x, int* y) {
  *x = InputState.mouseX;
  *y = InputState.mouseY;
}

void SetSystemMouseCoordinate(bool horizontal, int32_t v) {
  if (horizontal) {
    InputState.mouseX = InputState.secondMouseX = v;
  } else {
    InputState.mouseY = InputState.secondMouseY = v;
  }
}

int32_t SystemMouseState() { return InputState.mouseStateValue; }

void SetSystemMouseVisibleOption(int visible) {
  InputState.mouseVisibleOption = static_cast<uint8_t>(visible != 0 ? 1 : 0);
}

bool SystemPlayerMoving() { return GamePlayer.UpdateMovingFlag(); }

uint32_t SystemRandom(int mode, uint32_t value) { return Random(mode, value); }

int32_t SystemTitleReturnCause() { return titleReturnCause; }
void SetTitleReturnCause(int32_t cause) { titleReturnCause = cause; }

// The glyph cache comes with the text renderer; until then clearing it is only counted.
void SystemClearGlyphCache() { ++GlyphCacheClearCount; }

std::string SystemProxy(bool port) { return port ? ProxyPort : Proxy; }
void SetSystemProxy(bool port, const std::string& text) { (port ? ProxyPort : Proxy) = text; }

std::string SystemDataFolderName() { return DataFolderName; }
std::string SystemBasicDataFolderName() { return BasicDataFolderName; }
std::string SystemCallChain() { return FormatEventCallStack(RunningInterpreter, false); }
