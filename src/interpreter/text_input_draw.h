// Drawing the open text-input field once a frame: the innermost interpreter of a call
// chain owns the field; its colours come from the text-colour list (system database type
// 12, colours 10 to 12), its place and font style from system variables 40 to 42.
#pragma once

#include <optional>

#include "sound_input/text_input_seams.h"

struct Game_EventInterpreter;

struct TextInputRgb {
  int r = 0, g = 0, b = 0;
};

// The field's colours from colours 10, 11 and 12. The candidate window's background is
// colour 10 raised by 70 in each component (at most 255) when colour 10 is dark, else
// black.
TextInputLook TextInputColours(TextInputRgb c10, TextInputRgb c11, TextInputRgb c12);
// Kit font type of a font style 0 to 3: plain 0, anti-aliased 2, edged 1, both 3.
int TextInputFontType(int fontMode);
// The look of the field open in the chain that begins at `in` (its innermost interpreter),
// or nothing when that interpreter has no field.
std::optional<TextInputLook> PlanTextInputDraw(const Game_EventInterpreter& in);
// Draws the chain's field, when one is open.
void DrawTextInput(const Game_EventInterpreter& in);
