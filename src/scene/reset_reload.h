// The reset to the title (F12) and the test-play reload of the data files (F11): one
// routine each, run by a direct press in the scene loop's function-key call and by the
// scene loop for a request recorded in a modal wait. Neither runs under a command or a
// draw of a modal screen.
#pragma once

#include <functional>

// What the two routines need from the floors above the display. Each owner registers its
// part from its Register...Hooks; a part left empty does nothing.
struct ResetReloadHookSet {
  // Re-reads the common events, the user and system databases, the tile sets and the map
  // (the map floor).
  std::function<void()> reloadGameData;
  // After a reset: the glyph cache emptied, the icon list read again, the choice window's
  // text settings read again at its next draw (the text floor).
  std::function<void()> resetTextResources;
};
extern ResetReloadHookSet ResetReloadHooks;

// The notice, the reload, then the pending reload with the after-reload present.
void ReloadDataFiles();
// Title-return cause 1, a black frame, download aborted, caches and pictures cleared, then
// the title scene with a pending reload.
void ResetToTitle();
// The scene loop's handling of the requests from modal waits: each runs its routine once.
void CarryOutModalRequests();
// True once after a reload: the reload's frame then clears the screen and presents once.
bool TakeAfterReloadPresent();
