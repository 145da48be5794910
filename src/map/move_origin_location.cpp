/*
 * Keeps the location of the last move-location command and formats it on request. It does this by
 * briefly putting that location into the published processing-location globals, which
 * FormatProcessingLocation reads. A game-state reset sets all four fields back to −1.
 */
#include "map/move_origin_location.h"

#include "foundation/game_state_reset.h"
#include "gamedata/processing_location.h"
#include "interpreter/event_interpreter.h"

MoveOriginLocationRecord MoveOriginLocation;

void RecordMoveOriginLocation() {
  MoveOriginLocation = {ProcessingMapId, ProcessingMapEventId, ProcessingCommonEventId, ProcessingLine};
}

std::string FormatMoveOriginLocation() {
  const MoveOriginLocationRecord saved{ProcessingMapId, ProcessingMapEventId, ProcessingCommonEventId,
                                       ProcessingLine};
  // The fields are saved, swapped and restored one by one, so the current location is unchanged
  // afterwards.
  ProcessingMapId = MoveOriginLocation.mapId;
  ProcessingMapEventId = MoveOriginLocation.mapEventId;
  ProcessingCommonEventId = MoveOriginLocation.commonEventId;
  ProcessingLine = MoveOriginLocation.line;
  std::string text = FormatProcessingLocation(true);
  ProcessingMapId = saved.mapId;
  ProcessingMapEventId = saved.mapEventId;
  ProcessingCommonEventId = saved.commonEventId;
  ProcessingLine = saved.line;
  return text;
}

namespace {
void ResetMoveOriginLocation() { MoveOriginLocation = MoveOriginLocationRecord(); }
GameStateRegistrar moveOriginReset{"move origin location", ResetMoveOriginLocation};
}  // namespace
