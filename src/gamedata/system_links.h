// What the system variables and strings read and change in the game data and the
// foundation, gathered in one place: basic settings, frame counters, the random
// numbers, the title-return cause and the folder names.
#pragma once

#include <cstdint>
#include <string>

struct Game_ScreenSound;
struct Game_Variables;
struct SystemSlots;

// The screen-and-sound record and the system-value slots a store works on; null when it
// has none.
Game_ScreenSound* SystemRecordOf(Game_Variables& store);
SystemSlots* SystemSlotsOf(Game_Variables& store);

// Test play (nonzero) or not.
int SystemTestPlayFlag();

// Basic settings.
int SystemTileSize();
bool SystemLayoutByScreen();                 // message layout follows the screen size
void SystemBasicScreenSize(int* w, int* h);  // the screen size the game data sets
int32_t SystemBasicByte(int index);          // a basic-settings byte, signed
int32_t SystemLoaderNumber();                // the number published beside the settings
extern int32_t BasicDataLoaderNumber;

// Frame counters and the quality mode.
void SetSecondStartMs(int32_t ms);
int32_t SystemMillisecondsIntoSecond();   // into the play clock's second, 0..1999
void SystemSetQualityMode(int mode);

// Random numbers.
uint32_t SystemRandom(int mode, uint32_t value);

// Why the game last returned to the title, read as system variable 120: 0 not yet, then
// the cause of the latest return. The new game started by that return reads it; only a
// full reset clears it.
constexpr int32_t kTitleReturnByResetKey = 1;  // F12
constexpr int32_t kTitleReturnByCommand = 2;   // the return-to-title command
int32_t SystemTitleReturnCause();
void SetTitleReturnCause(int32_t cause);

// Folder names.
std::string SystemDataFolderName();
std::string SystemBasicDataFolderName();
