// The interpreter's side of the wait record (gamedata/event_waits.h): each wait that
// ended outside the interpreter is handed to the interpreter its id names, when that one
// still exists, and the record is emptied.
#pragma once

// Hands over every ended wait, oldest first: a message wait ends (waitMessage false), a
// choice's answer goes into its branch result and ends the message wait, a download wait
// takes its value. Cheap when nothing ended. Run does it first thing, and so does every
// step that resets or copies an interpreter, so that each sees what ended before it.
void TakeEndedWaits();
