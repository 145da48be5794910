// What befell the map's events since the event runner last looked: the map was reset, its
// events were replaced by a load, a page was switched, an event was deleted, the common
// events were read again. The map appends each change as it happens; the event runner
// (interpreter/event_runner.h) takes them in order and does its share for each, so the
// map never reaches up to the interpreters that run its events.
#pragma once

#include <cstdint>

struct MapEventChange {
  enum Kind : uint8_t {
    kMapCleared,           // no map: every event's interpreter and the parallel common events go
    kEventsReplaced,       // a load drops the events (their interpreters end)
    kMapLoaded,            // a load has built the new events
    kPageSwitched,         // event `eventId` turned to another page (or none)
    kEventDeleted,         // event `eventId` was deleted
    kCommonEventsReloaded  // the common events were read again: the parallel ones are built anew
  };
  Kind kind = kMapCleared;
  int32_t eventId = -1;
  bool parallelPage = false;  // kPageSwitched: the new page runs in parallel
  bool operator==(const MapEventChange&) const = default;
};
