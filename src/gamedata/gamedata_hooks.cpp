#include "gamedata/gamedata_hooks.h"

#include <string>

#include "foundation/error_report.h"
#include "foundation/frame_counters.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"

void RegisterGameDataHooks() {
  ReportHooks.processingLocation = &FormatProcessingLocation;
  ReportHooks.locationMarker = [] {
    const EventLocation at = CurrentEventLocation(true);
    std::string marker = " -->[";
    if (at.mapEventId != -1) marker += FormatMessageText("MapEv %d/", at.mapEventId);
    if (at.commonEventId != -1)
      marker += FormatMessageText(GetMessageText(L"ｺﾓﾝ%d/"), at.commonEventId);
    marker += FormatMessageText(GetMessageText(L"%d行]"), at.line);
    return marker;
  };
  // From version 334 on the play clock stops while the window is in the background.
  FrameHooks.clockStopsInBackground = [] { return GameDataVersion >= 334; };
}
