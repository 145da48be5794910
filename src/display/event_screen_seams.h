// What the event interpreter asks of the screen: whether a transition holds the events,
// whether a transfer to another map is pending, and freezing the map drawing.
//
// Waiting for the screen's transitions and the move-location command: until they land,
// no transition runs, no transfer is pending, and freezing only records the flag. The
// display replaces event_screen_seams.cpp.
#pragma once

// True while a transition runs that the events wait for (its wait or repeat is set).
bool TransitionHoldsEvents();
// True while a transfer waits whose target map differs from the current map.
bool TransferToOtherMapPending();
// Freezes (captures the screen and stops drawing the map) or unfreezes the map drawing.
void SetMapDrawingFrozen(bool frozen);
bool MapDrawingFrozen();
