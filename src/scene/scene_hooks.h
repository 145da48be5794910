// What the scene room registers at start-up with the floors below it.
#pragma once

// The system variables and strings at work (scene/system_value_effects.h) behind the game
// data's system-value hooks, and the error reporter's key wait: the error box's wait
// (display/error_box.h) with the scene's function keys in each round.
void RegisterSceneHooks();
