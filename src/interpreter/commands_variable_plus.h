// The variable-plus command (124): one reading that no variable holds (a character, a map
// position or screen point, the game and process, a picture), combined with a target
// variable. The frame and the character and position readings: commands_variable_plus.cpp;
// the game, screen, process and picture readings: commands_variable_plus_info.cpp.
//
// Every reading is defined for every input: without a map, with a zoom of 0 or less, with
// chip numbers beyond the tile set, a reading that names an event answers -1 and any
// other 0 (or what its table says for a missing character, picture or tile map).
#pragma once

#include <cstdint>

struct Game_EventInterpreter;

namespace variable_plus {

// The assignment operator (bits 8 to 11 of the flags) applied to the target's value t and
// the reading r; false (nothing stored) for operators 9 to 15. Sums, products, quotients,
// remainders and the absolute value are formed in 64 bits and limited to ±2000000000.
bool Combine(int op, int32_t t, int32_t r, int32_t& out);

// Category 1: item `item` of the character that `code` names (an operand).
int32_t CharacterInfo(Game_EventInterpreter& in, int32_t code, int32_t item);
// Category 2: item k at (x, y), in half tiles when `half` is set (items 150 and above: a
// point on the screen in game pixels).
int32_t PositionInfo(int32_t x, int32_t y, int32_t k, bool half);
// Category 3: the game, the screen and the process.
int32_t OtherInfo(Game_EventInterpreter& in, int32_t kind);
// Category 4: item `item` of picture `id`.
int32_t PictureInfo(int32_t id, int32_t item);

// Red (channel 0), green (1) or blue (2) of the last drawn game-screen frame at the point
// (x, y) in game pixels, whatever draw target is selected; 0 outside the screen.
int32_t ScreenPixelChannel(int32_t x, int32_t y, int channel);

// The map event under a point of the map in map pixels (mx, my), the smallest ID; with
// `widened` each event's box grows by its active page's contact widths. -1 when none.
int32_t EventAtMapPoint(int64_t mx, int64_t my, bool widened);

// The out-of-map warning of the position readings shows once in a run: armed at start-up,
// disarmed by the first position outside the map; no reset arms it again.
bool OutOfMapWarningArmed();
// Arms it again (tests only).
void ArmOutOfMapWarning();

}  // namespace variable_plus
