// What the event interpreter asks of the keyboard text input: the open field's state and
// text, its result, and the input flags that end it early.
//
// The field is the kit's (platform/dx.h): typed, confirmed with Enter, cancelled with Esc.
#pragma once

#include <cstdint>
#include <string>

extern int TextInputActive;  // 1 while a field is open

// The field's result: 1 while the player types, 0 once confirmed, -1 once cancelled. It is
// kept in the live system-value slot that events read as a system value (a write there
// does nothing), so it starts at 0 and goes back to 0 with the slots.
int TextInputResult();
void SetTextInputResult(int result);

// The input flags that end an open field at once: cancel (EscPressed) and confirm
// (ForcedEnter).
bool TextInputEscPressed();
bool TextInputForcedEnter();
// The field's state: 0 still typing, 1 confirmed, 2 cancelled.
int TextInputFieldState(int handle);
std::string TextInputFieldText(int handle);
void DeleteTextInputField(int handle);
// Opens a field of at most maxLength bytes that takes the keyboard, with the text it starts
// with; the handle, 0 when no field could be made.
int OpenTextInputField(int maxLength, bool cancelAllowed, const std::string& initialText);

// How the open field is drawn this frame: its colours (each 0xRRGGBB), its place in screen
// pixels and the kit font type.
struct TextInputLook {
  uint32_t text = 0, cursor = 0, imeTextBackground = 0, imeCursor = 0, imeUnderline = 0, imeSelection = 0,
           imeModeText = 0, candidateBackground = 0;
  int x = 0, y = 0;
  int fontType = 0;
};
void DrawTextInputField(int handle, const TextInputLook& look);
