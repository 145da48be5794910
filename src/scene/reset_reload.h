// The reset to the title (F12) and the test-play reload of the data files (F11): one
// routine each, run by a direct press in the scene loop's function-key call and by the
// scene loop for a request recorded in a modal wait. Neither runs under a command or a
// draw of a modal screen.
#pragma once

// The notice, a running download aborted, the reload of the common events, the user and system databases, the tile
// sets and the map (ReloadGameData), then the pending reload with the after-reload present.
void ReloadDataFiles();
// Title-return cause 1, a black frame, download aborted, caches and pictures cleared, the
// fonts and icons made again and the choice window's colours read again at its next draw,
// then the title scene with a pending reload.
void ResetToTitle();
// The scene loop's handling of the requests from modal waits: each runs its routine once.
void CarryOutModalRequests();
// True once after a reload: the reload's frame then clears the screen and presents once.
bool TakeAfterReloadPresent();
