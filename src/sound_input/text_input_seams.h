// What the event interpreter asks of the keyboard text input: the open field's state and
// text, and the input flags that end it early.
//
// No command opens a text-input field: TextInputActive stays 0, so no interpreter waits
// on one, and a field asked about answers cancelled (state 2) with no text.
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
