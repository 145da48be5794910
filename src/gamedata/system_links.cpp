/*
 * Binds the system-value layer to the game data and the foundation. The installed hook table
 * starts with do-nothing defaults. SetSystemValueHooks swaps in the scene's functions but keeps a
 * default wherever a hook is null, so callers invoke SystemValues members without checking. The
 * other functions are thin readers of basic settings, frame counters, the random source, folder
 * names and the title-return cause, with fixed fallbacks when a setting is absent. Three reset
 * registrations clear the file's globals, two of them registered with the game-data scope.
 */
#include "gamedata/system_links.h"

#include <string>

#include "foundation/frame_counters.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/text_encoding.h"
#include "gamedata/basic_settings.h"
#include "gamedata/random.h"
#include "gamedata/system_values.h"

// These back system variables 150 and 148 and system strings 75 and 76 (system_values.h).
int StringPostponeMode = 0;
int MainRoutineSetting = 0;
std::string RestartParameterText;
std::string MainRoutineText;
int32_t BasicDataLoaderNumber = 0;

namespace {
// Why the game last returned to the title (see system_links.h).
int32_t titleReturnCause = 0;

// These defaults keep SystemValues usable before any hooks are installed: there is no record,
// reads give 0 or an empty text, and writes are dropped.
Game_ScreenSound* NoRecord() { return nullptr; }
int32_t NoVariable(Game_Variables&, int) { return 0; }
void IgnoreVariable(Game_Variables&, int, int32_t) {}
StringRead NoString(int) { return StringRead(); }
void IgnoreString(int, const std::string&) {}
void IgnoreRecordValue(const SystemValueTarget&, int, int32_t) {}

// Picks the given function pointer unless it is null, so a partial hook table leaves its other
// members at their defaults.
template <typename F>
F OrDefault(F given, F fallback) { return given != nullptr ? given : fallback; }

}  // namespace

SystemValueHooks SystemValues{NoRecord, NoVariable, IgnoreVariable, NoString, IgnoreString,
                              IgnoreRecordValue};

// Every member is assigned, so a table with a null member restores that member's default even if
// an earlier call had installed a hook there.
void SetSystemValueHooks(const SystemValueHooks& hooks) {
  SystemValues.liveRecord = OrDefault(hooks.liveRecord, NoRecord);
  SystemValues.readVariable = OrDefault(hooks.readVariable, NoVariable);
  SystemValues.writeVariable = OrDefault(hooks.writeVariable, IgnoreVariable);
  SystemValues.readString = OrDefault(hooks.readString, NoString);
  SystemValues.writeString = OrDefault(hooks.writeString, IgnoreString);
  SystemValues.writeRecordValue = OrDefault(hooks.writeRecordValue, IgnoreRecordValue);
}

void Game_Variables::SetSystemVariable(int n, int32_t v) { SystemValues.writeVariable(*this, n, v); }
int32_t Game_Variables::GetSystemVariable(int n) { return SystemValues.readVariable(*this, n); }

StringRead GetSystemString(int n) { return SystemValues.readString(n); }

// The write goes through the hook; the empty string returned carries no result of it.
std::string SetSystemString(int n, const std::string& text) {
  SystemValues.writeString(n, text);
  return std::string();
}

Game_ScreenSound* SystemRecordOf(Game_Variables& store) { return store.screenSound.Record(); }
SystemSlots* SystemSlotsOf(Game_Variables& store) { return store.screenSound.Slots(); }

int SystemTestPlayFlag() { return TestPlayFlag; }

int SystemTileSize() {
  // Falls back to 32 when the basic settings have no tile-size field yet.
  return GameBasicSettings.TileSize != nullptr ? *GameBasicSettings.TileSize : 32;
}

bool SystemLayoutByScreen() { return SystemBasicByte(35) == 1; }

void SystemBasicScreenSize(int* w, int* h) {
  *w = GameBasicSettings.BasicScreenWidth != nullptr ? *GameBasicSettings.BasicScreenWidth : 640;
  *h = GameBasicSettings.BasicScreenHeight != nullptr ? *GameBasicSettings.BasicScreenHeight : 480;
}

// An index outside byteFields or a null field gives 0; the int8 is sign-extended, so a byte above
// 127 reads negative.
int32_t SystemBasicByte(int index) {
  if (index < 0 || static_cast<size_t>(index) >= GameBasicSettings.byteFields.size()) return 0;
  const int8_t* field = GameBasicSettings.byteFields[static_cast<size_t>(index)];
  return field != nullptr ? *field : 0;
}

int32_t SystemLoaderNumber() { return BasicDataLoaderNumber; }

void SetSecondStartMs(int32_t ms) { SetSecondStartTick(ms); }
int32_t SystemMillisecondsIntoSecond() { return MillisecondsIntoSecond(); }
void SystemSetQualityMode(int mode) { SetQualityMode(mode); }

uint32_t SystemRandom(int mode, uint32_t value) { return Random(mode, value); }

int32_t SystemTitleReturnCause() { return titleReturnCause; }
void SetTitleReturnCause(int32_t cause) { titleReturnCause = cause; }

std::string SystemDataFolderName() { return DataFolderName; }
std::string SystemBasicDataFolderName() { return BasicDataFolderName; }

namespace {
// Clears the postpone mode, the main-routine setting and its text; the restart text and the
// title-return cause have their own registrations with the game-data scope.
const GameStateRegistrar kSystemLinksReset{"system links", [] {
  StringPostponeMode = 0;
  MainRoutineSetting = 0;
  MainRoutineText.clear();
}};
// The restart's argument text is filled at start-up for the whole run.
const GameStateRegistrar kRestartTextReset{"restart parameter text", [] { RestartParameterText.clear(); },
                                           game_state::Scope::kGameData};
// Why the game last returned to the title outlives that return; only a full reset clears it.
const GameStateRegistrar kTitleReturnReset{"title return cause", [] {
  titleReturnCause = 0;
}, game_state::Scope::kGameData};
}  // namespace
