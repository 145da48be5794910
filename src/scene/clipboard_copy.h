// F2: the shown text under the mouse (or the choice under the keys' cursor) goes to the
// clipboard without its encoded text codes. The windows are asked what they show at the
// mouse (text/window_texts_at.h); text pictures are looked up in the picture list.
#pragma once

#include <string>

#include "text/window_texts_at.h"

// Chooses the text and copies it when "Game.ini" allows copying (the copy setting and
// clipboard use both 1 or more). Nothing chosen leaves the clipboard unchanged.
void CopyTextToClipboard();
// The same with what the windows show given (the tests' windows).
void CopyTextToClipboard(const WindowTextsAt& windows);
// The text F2 would copy (codes still in) with these windows, empty when none; the copy's
// own choice.
bool ChooseTextToCopy(const WindowTextsAt& windows, std::string* text);
