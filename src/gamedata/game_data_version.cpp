#include "gamedata/game_data_version.h"

int GameDataVersion = 0;
