// What the display offers the game data below it: the system variables and strings at
// work on its screen-and-sound record, and ending the scene when the game data fails
// beyond repair.
#pragma once

// Installs the display's hooks; start-up calls it once, before the variable store is made.
void RegisterDisplayHooks();
