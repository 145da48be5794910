// Where the last placement or transfer of a character was asked for: the move-location
// command records the event command it runs at, and a placement outside the map names
// that command in its report, even when the map scene carries the transfer out later.
#pragma once

#include <string>

struct MoveOriginLocationRecord {
  int mapId = -1;
  int mapEventId = -1;
  int commonEventId = -1;
  int line = -1;  // -1: outside event processing
};
extern MoveOriginLocationRecord MoveOriginLocation;

// Copies the current processing location (the running event command) into
// MoveOriginLocation.
void RecordMoveOriginLocation();

// The processing-location text of a report that names MoveOriginLocation. The published
// processing location is set to it for the call and restored after it.
std::string FormatMoveOriginLocation();
