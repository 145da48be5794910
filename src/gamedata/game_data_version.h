// The version number of the editor that saved the game data; rules that changed
// between editor versions test it. Bound to the basic settings once they are read.
#pragma once

extern int GameDataVersion;
