// The watch line of a delayed operation on a watched picture.
#include <set>

#include "picture/picture.h"
#include "picture/picture_watch.h"
#include "foundation/debug_text.h"
#include "foundation/format_text.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"

// The picture IDs LogWatch reports on. LogWatch only reads the set, so while it is empty every
// picture's watch line is empty.
std::set<int32_t> PictureWatchIds;

// Gives an empty string unless DebugWindowOpen is above 0 and this picture's id is in
// PictureWatchIds. Kinds 0, 1, 2 and 1000 name the operation; any other kind leaves the name
// empty, so the tag starts with "/".
std::string Game_Picture::LogWatch(int32_t kind) const {
  if (DebugWindowOpen <= 0 || !PictureWatchIds.count(id)) return "";
  std::string operation;
  switch (kind) {
    case 0: operation = GetMessageText(L"New"); break;
    case 1: operation = GetMessageText(L"Move"); break;
    case 2: operation = GetMessageText(L"Delete"); break;
    case 1000: operation = GetMessageText(L"Effect"); break;
    default: break;
  }
  operation += "/";
  operation += GetMessageText(L"D");
  std::string line = FormatMessageText(GetMessageText(L"# PictureWatch=> %d <%s>"), id, operation.c_str());
  // The second line is indented and shows where the running event stands. The map event and common
  // event parts appear only when their id is not -1, and the line number always follows; for
  // example, map event 5 alone gives " -->[MapEv5/" and then the line part.
  line += "\r\n    ";
  line += " -->[";
  const EventLocation at = CurrentEventLocation(false);
  if (at.mapEventId != -1) line += FormatMessageText("MapEv%d/", at.mapEventId);
  if (at.commonEventId != -1) line += FormatMessageText(GetMessageText(L"ｺﾓﾝ%d/"), at.commonEventId);
  line += FormatMessageText(GetMessageText(L"%d行]"), at.line);
  return line;
}
