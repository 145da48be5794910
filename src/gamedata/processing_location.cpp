/*
 * Builds the processing-location text for error reports and writes value-watch lines into the
 * debug text. Where the events stand comes from a hook that the interpreter installs. Until then,
 * or whenever a null hook is installed, the place the run loop published in frame_state is used.
 * Watch lines are written only while the watch is active, and each one ends with the published
 * place.
 */
#include "gamedata/processing_location.h"
#include "foundation/game_state_reset.h"

#include "foundation/debug_text.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/frame_state.h"
#include "messages/message_table.h"

std::unordered_map<int, int> ValWatchList;

namespace {

// The default hook ignores the flag, because without an interpreter the published place is the
// only one.
EventLocation NoEventLocation(bool) { return PublishedEventLocation(); }
std::string TextAsItIs(const std::string& text) { return text; }

ProcessingLocationHooks locationHooks{NoEventLocation};
WatchTextHooks watchTextHooks{TextAsItIs};

// The search resumes at the erase point, so "x%d = %sy" with "%d = %s" removed becomes "xy".
std::string RemoveAll(std::string text, const std::string& what) {
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p)) text.erase(p, what.size());
  return text;
}

// All three must hold: TestPlayFlag is set, the debug window is open (1 or more), and at least one
// id is watched.
bool WatchActive() { return TestPlayFlag != 0 && DebugWindowOpen >= 1 && !ValWatchList.empty(); }

void AppendWatchLine(const std::string& line) {
  // Codes are decoded while the text is still UTF-8, before it is widened into DebugText and ended
  // with CR LF.
  DebugText += Utf8ToWide(watchTextHooks.decodeCodes(line).c_str());
  DebugText += L"\r\n";
  DebugTextChanged = 1;
}

}  // namespace

EventLocation PublishedEventLocation() {
  EventLocation at;
  at.mapEventId = ProcessingMapEventId;
  at.commonEventId = ProcessingCommonEventId;
  at.line = ProcessingLine;
  return at;
}

void SetProcessingLocationHooks(const ProcessingLocationHooks& hooks) {
  // A null member restores NoEventLocation, so CurrentEventLocation never calls a null pointer.
  locationHooks.eventLocation = hooks.eventLocation ? hooks.eventLocation : NoEventLocation;
}

void SetWatchTextHooks(const WatchTextHooks& hooks) {
  watchTextHooks.decodeCodes = hooks.decodeCodes ? hooks.decodeCodes : TextAsItIs;
}

EventLocation CurrentEventLocation(bool published) { return locationHooks.eventLocation(published); }

// The map event and common event parts appear only when they are not -1. A line of -1 gives the
// outside-event wording instead of a line number.
std::string FormatProcessingLocation(const EventLocation& at) {
  std::string s = GetMessageText(L"処理地点:【");
  const int mapEvent = at.mapEventId, commonEvent = at.commonEventId, line = at.line;
  if (mapEvent != -1) s += FormatMessageText(GetMessageText(L"マップEv %d "), mapEvent);
  if (commonEvent != -1) s += FormatMessageText(GetMessageText(L"コモンEv %d "), commonEvent);
  if (line != -1)
    s += FormatMessageText(GetMessageText(L"行 %d 】"), line);
  else
    s += GetMessageText(L" イベント処理[外]で問題が起きました 】");
  if (!at.callerChain.empty()) {
    s += "       <=[ ";
    s += at.callerChain;
    s += " ]";
  }
  return s;
}

// Unlike the report marker, this ignores the interpreter hook and reads only the published place;
// the line is always written, so outside events it shows -1.
std::string ValWatchLocationTail() {
  std::string s = "\r\n     -->[";
  const EventLocation at = PublishedEventLocation();
  if (at.mapEventId != -1) s += "MapEv" + std::to_string(at.mapEventId) + "/";
  if (at.commonEventId != -1) s += FormatMessageText(GetMessageText(L"ｺﾓﾝ%d/"), at.commonEventId);
  s += FormatMessageText(GetMessageText(L"%d行]"), at.line);
  return s;
}

void LogValWatchAssign(int first, int last, std::optional<int32_t> value,
                       const std::function<int32_t(int)>& readValue) {
  // The watch is checked first, so while it is inactive no value is read.
  if (!WatchActive()) return;
  // The loop walks the watch list rather than first..last, so a wide range costs only one line per
  // watched id, in the unordered map's order.
  for (const auto& [id, flag] : ValWatchList) {
    if (id < first || id > last) continue;
    // A given value is written for every id in range. Otherwise readValue is asked for each id,
    // and with neither the line shows 0.
    const int32_t v = value ? *value : (readValue ? readValue(id) : 0);
    std::string line = FormatMessageText(GetMessageText(L"# ValWatch=>  %d = %s"), id, std::to_string(v).c_str());
    AppendWatchLine(line + ValWatchLocationTail());
  }
}

void LogValWatchText(int id, const std::string& text) {
  if (!WatchActive()) return;
  for (const auto& [watched, flag] : ValWatchList) {
    if (watched != id) continue;
    // Only the format's prefix is kept, and the id and text are joined directly, so the text never
    // passes through the formatter.
    std::string line = RemoveAll(GetMessageText(L"# ValWatch=>  %d = %s"), "%d = %s");
    line += std::to_string(id) + " = " + text;
    AppendWatchLine(line + ValWatchLocationTail());
  }
}

// The store's own watch entry points.
#include "gamedata/variables.h"

// A null value pointer means each watched id is read back through GetVariable.
void Game_Variables::LogValWatchAssign(int32_t first, int32_t last, const int32_t* value) {
  if (!WatchActive()) return;
  std::optional<int32_t> given;
  if (value) given = *value;
  ::LogValWatchAssign(first, last, given, [this](int id) { return GetVariable(id); });
}

void Game_Variables::LogValWatchText(int32_t id, const std::string& text) { ::LogValWatchText(id, text); }

namespace {
// The watch list is emptied on the default-scope reset.
const GameStateRegistrar kValueWatchReset{"value watch", [] {
  ValWatchList.clear();
}};
}  // namespace
