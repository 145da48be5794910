// Scripted keys for headless runs: `player GAME --keys FILE`. Each line of the file is
// `<passes> [KEY ...]`: those keys are held for that many scene passes, then the next line
// applies; after the last line nothing is held. `#` starts a comment. Key names are the kit's
// key names (RETURN, ESCAPE, SPACE, UP, Z, F5, NUMPAD2, ...).
#pragma once

#include <string>
#include <vector>

struct KeyScriptLine {
  int passes = 0;
  std::vector<int> keys;  // kit key codes
};

// The kit key code of a script key name, -1 when there is none.
int KeyScriptCode(const std::string& name);

// False with *error ("line N: ...") on a bad line; a script may be empty.
bool ParseKeyScript(const std::string& text, std::vector<KeyScriptLine>* lines, std::string* error);
bool LoadKeyScript(const std::string& path, std::vector<KeyScriptLine>* lines, std::string* error);

// The keys held in scene pass `pass` (0-based); none past the script's end.
const std::vector<int>& KeysForPass(const std::vector<KeyScriptLine>& lines, long long pass);
