// The modal screens' share of the scene loop's requests: a reset or reload recorded for the
// scene loop, the game ended from a modal screen.
#pragma once

// A modal screen runs its own loop (pump, poll, 16 ms wait) until a key ends it. Function
// keys work inside it, but a reset (F12) or reload (F11) is only recorded in
// SceneRequests.resetRequested / SceneRequests.reloadRequested and carried out by the scene loop, never
// under a running command or draw. The function keys themselves live in the scene, which
// hands them to the modal screens it runs (scene/function_keys.h).
//
// Records F12 / F11 pressed in this poll as requests, under the conditions the function
// keys have for them: the reset when "Game.ini" (F12Reset) and the game allow it, the
// reload in test play without Shift. True when one was recorded.
bool RecordModalResetOrReload();
// The window closed during a modal screen: the game ends in order.
void EndGameFromModal();
// True while a reset, reload or load is pending or requested.
bool ResetOrReloadPending();
