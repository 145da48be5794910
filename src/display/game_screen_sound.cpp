#include "display/game_screen_sound.h"

Game_ScreenSound LiveScreenSound;
