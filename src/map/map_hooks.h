// What the map offers the game data below it: the current map's number and the
// characters that the variable store's information ids address.
#pragma once

// Installs the map's hooks; start-up calls it once.
void RegisterMapHooks();
