#include "gamedata/gamedata_hooks.h"

#include <string>

#include "foundation/debug_window.h"
#include "foundation/error_report.h"
#include "foundation/frame_counters.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_size.h"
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
  // A report counted as a repeat weighs a thousand commands: a game that makes the same
  // report in a loop gets through at most 5,000 of them in a frame, and its frames end.
  ReportHooks.repeatCounted = [] {
    CommandsThisFrame = CommandsThisFrame > kFrameCommandLimit - 1000 ? kFrameCommandLimit : CommandsThisFrame + 1000;
  };
  // From version 334 on the play clock stops while the window is in the background.
  FrameHooks.clockStopsInBackground = [] { return GameDataVersion >= 334; };
  // The debug window opens beside the game screen (gamedata/screen_size.h).
  SetDebugWindowScreenArea([](int* width, int* height, int* desktopWidth) {
    *width = ScreenWidth;
    *height = ScreenHeight;
    *desktopWidth = DesktopWidth;
  });
}
