// What the event interpreter asks of the keyboard text input: the open field's state and
// text, and the input flags that end it early.
//
// Waiting for the text-input field: until the field lands none opens, so no interpreter
// waits on one. The input subsystem replaces text_input_seams.cpp.
#pragma once

#include <string>

extern int TextInputActive;  // 1 while a field is open
extern int TextInputResult;  // 0 confirmed, -1 cancelled

// The input flags that end an open field at once: cancel (EscPressed) and confirm
// (ForcedEnter).
bool TextInputEscPressed();
bool TextInputForcedEnter();
// The field's state: 0 still typing, 1 confirmed, 2 cancelled.
int TextInputFieldState(int handle);
std::string TextInputFieldText(int handle);
void DeleteTextInputField(int handle);
