// "Game.ini" in the game folder: the player's settings between runs. The values live in
// GameIni (sound_input/game_ini_settings.h) and FunctionKeySettings
// (foundation/function_key_options.h); the start mode and frame skip are the caller's.
#pragma once

#include <cstdint>
#include <string>

// Bits of ReadGameIni's answer, one or more per key found.
namespace game_ini_bits {
constexpr int32_t kStart = 1 << 23;
constexpr int32_t kSoftMode = 1 << 26;
constexpr int32_t kWindowMode = 1 << 24;
constexpr int32_t kSeAndBgm = 1 << 25;
constexpr int32_t kFrameSkip = 1 << 29;
}  // namespace game_ini_bits

// Reads "Game.ini". Each output may be null, and its key is then not looked at ("SEandBGM="
// only with the window-mode output, which needs the SEandBGM output too); the other keys go
// into their settings. A missing file gives every default. The answer tells which keys were
// found.
int32_t ReadGameIni(int32_t* start, int32_t* softMode, int32_t* windowMode, int32_t* seAndBgm, int32_t* frameSkip);
// The same over a text (tests, and the reader's own work).
int32_t ReadGameIniText(const std::string& text, int32_t* start, int32_t* softMode, int32_t* windowMode,
                        int32_t* seAndBgm, int32_t* frameSkip);
// The file's text for the values held now.
std::string GameIniText(int32_t start, int32_t softMode, int32_t frameSkip);
// Writes "Game.ini" through the atomic writer. A file there is kept: only the player's keys are
// rewritten in place, in their ranges (game_ini_merge.h), and its permissions stay. A file that
// is not a regular file (a link, FIFO or folder), or that its owner may not read or write, is
// left alone. On any failure the old file stays as it was, a message box says so once, and
// the answer is false.
bool WriteGameIni(int32_t start, int32_t frameSkip);
// The file's path: the game folder's "Game.ini".
std::string GameIniPath();
