// What the event interpreter asks of the screen: whether a transition holds the events,
// and freezing the map drawing.
//
// Freezing records the flag; the map scene draws the screen kept in the screen record's
// frozen image meanwhile.
#pragma once

// True while a transition runs that the events wait for (its wait or repeat is set).
bool TransitionHoldsEvents();
// Freezes (captures the screen and stops drawing the map) or unfreezes the map drawing.
void SetMapDrawingFrozen(bool frozen);
bool MapDrawingFrozen();
