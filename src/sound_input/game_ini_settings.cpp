#include "sound_input/game_ini_settings.h"

GameIniSettings GameIni;
