// The kit's text-input field (dx_text_input.cpp): a field the player types into, at most
// maxBytes UTF-8 bytes (a character that does not fit whole is dropped); Enter confirms, Esc
// cancels when cancelAllowed, Backspace, Delete, the arrows, Home and End edit. Handles are
// positive and carry a generation; a deleted field's handle answers -1 everywhere.
#pragma once

#include <cstdint>
#include <string>

struct DxTextInputColors {
  uint32_t text = 0xFFFFFFFF, cursor = 0xFFFFFFFF, imeTextBackground = 0xFF000000, imeCursor = 0xFFFFFFFF,
           imeUnderline = 0xFFFFFFFF, imeSelection = 0xFFFFFFFF, imeModeText = 0xFFFFFFFF,
           candidateBackground = 0xFF000000;  // recorded only: the system draws the candidates
};

int DxCreateTextInput(int maxBytes, int cancelAllowed);
int DxDeleteTextInput(int handle);
int DxActivateTextInput(int handle);  // takes the keyboard (SDL text input on)
int DxSetTextInputText(int handle, const std::string& utf8);
int DxGetTextInputState(int handle);  // 0 typing, 1 confirmed, 2 cancelled; -1 no field
std::string DxGetTextInputText(int handle);
int DxTextInputActive();              // the handle that takes the keyboard, 0 none
void DxSetTextInputColors(const DxTextInputColors& colors);
// The text, the composition (on its background, underlined) and the cursor at (x, y) in the
// default font; the system's candidate window is placed below the composition.
int DxDrawTextInput(int x, int y, int handle);

namespace dxtest {
// Typed into the active field: text as typed, "\r" Enter, "\x1b" Esc, "\b" Backspace.
void PushTextInput(const std::string& utf8);
// The same keys and text put on the window's event queue, read by the next message pump
// like the keyboard's own (the scripted-key runs type with it); straight to the field while
// the kit has no window. -1 when the queue is full (the rest is dropped).
int QueueTextInput(const std::string& utf8);
}  // namespace dxtest
