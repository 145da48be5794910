// What the interpreter offers the game data below it: its running place for the
// processing location of error reports and the value watch, and stopping the running
// events when the game data fails beyond repair.
#pragma once

// Installs the interpreter's hooks; start-up calls it once, before anything reports.
void RegisterInterpreterHooks();
