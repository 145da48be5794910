// Scripted keys for headless runs: `player GAME --keys FILE`. Each line of the file is
// `<passes> [KEY ...]`: those keys are held for that many scene passes, then the next line
// applies; after the last line nothing is held. `#` starts a comment. Key names are the kit's
// key names (RETURN, ESCAPE, SPACE, UP, Z, F5, NUMPAD2, ...).
//
// A text line, `<passes> TEXT <text>`, types <text> into the text-input field at the start of
// its first pass and holds no key for its passes (at least one). The text is the rest of the
// line after one blank, `#` included; `\r` presses Enter, `\e` Esc, `\b` Backspace and `\\`
// is a backslash. It is UTF-8 of at most kKeyScriptTextBytes bytes.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

inline constexpr size_t kKeyScriptTextBytes = 4096;

struct KeyScriptLine {
  KeyScriptLine() = default;
  KeyScriptLine(int passesHeld, std::vector<int> keysHeld) : passes(passesHeld), keys(std::move(keysHeld)) {}

  int passes = 0;
  std::vector<int> keys;  // kit key codes
  bool typesText = false;
  std::string text;       // typed at the line's first pass: "\r" Enter, "\x1b" Esc, "\b" Backspace
};

// The kit key code of a script key name, -1 when there is none.
int KeyScriptCode(const std::string& name);

// False with *error ("line N: ...") on a bad line; a script may be empty.
bool ParseKeyScript(const std::string& text, std::vector<KeyScriptLine>* lines, std::string* error);
bool LoadKeyScript(const std::string& path, std::vector<KeyScriptLine>* lines, std::string* error);

// The keys held in scene pass `pass` (0-based); none past the script's end.
const std::vector<int>& KeysForPass(const std::vector<KeyScriptLine>& lines, long long pass);
// The text typed at the start of scene pass `pass`: a text line's text on its first pass,
// else nullptr.
const std::string* TextForPass(const std::vector<KeyScriptLine>& lines, long long pass);
