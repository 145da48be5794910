// The modal screens' share of the scene loop's requests: function keys inside a modal
// screen, a reset or reload recorded for the scene loop, the game ended from a modal screen.
#pragma once

// A modal screen runs its own loop (pump, poll, 16 ms wait) until a key ends it. Function
// keys work inside it, but a reset (F12) or reload (F11) is only recorded in
// SceneRequests.resetRequested / SceneRequests.reloadRequested and carried out by the scene loop, never
// under a running command or draw.
//
// The function-key handler the modal rounds call (the function keys register it). While
// SceneRequests.modalDepth is above 0 it must leave the test-play reload (F11) and the reset (F12)
// to RecordModalResetOrReload; the full-screen toggle of F11 it makes itself.
using FunctionKeysFn = void (*)();
void SetModalFunctionKeysHandler(FunctionKeysFn fn);
// Records F12 / F11 pressed in this poll as requests, under the conditions the function
// keys have for them: the reset when "Game.ini" (F12Reset) and the game allow it, the
// reload in test play without Shift. True when one was recorded.
bool RecordModalResetOrReload();
// Calls the registered function-key handler, if any.
void CallModalFunctionKeys();
// The window closed during a modal screen: the game ends in order.
void EndGameFromModal();
// True while a reset, reload or load is pending or requested.
bool ResetOrReloadPending();
