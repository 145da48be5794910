// Which page of a map event is active: the start conditions of a page and the choice
// among the pages.
#pragma once

#include <cstdint>

#include "gamedata/records.h"

// True when the page's start conditions hold for event `eventId`. Conditions are tested in
// order up to the first one switched off (bit 0 of its operator byte clear).
bool CheckPageConditions(const EventPage& page, int32_t eventId);
// The last page whose conditions hold; -1 when none does.
int32_t SelectEventPage(const MapEventData& data, int32_t eventId);
