// The start condition of a common event: its variable compared with its number by the
// operator in the high four bits of its trigger byte.
#pragma once

#include "gamedata/records.h"

// A relative common self variable in the condition is taken as event `commonEventNumber`'s.
// Operators 7 to 15 never hold.
bool TriggerConditionHolds(const CommonEvent& event, int commonEventNumber);
