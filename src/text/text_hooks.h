// What the text renderer offers the game data below it.
#pragma once

// Installs the text renderer's hooks; start-up calls it once.
void RegisterTextHooks();
