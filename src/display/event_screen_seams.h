// What the event interpreter asks of the screen: whether a transition holds the events,
// whether a transfer to another map is pending, and freezing the map drawing.
//
// Freezing records the flag; the map scene draws the screen kept in the screen record's
// frozen image meanwhile.
#pragma once

// True while a transition runs that the events wait for (its wait or repeat is set).
bool TransitionHoldsEvents();
// True while a transfer waits whose target map differs from the current map.
bool TransferToOtherMapPending();
// Freezes (captures the screen and stops drawing the map) or unfreezes the map drawing.
void SetMapDrawingFrozen(bool frozen);
bool MapDrawingFrozen();
