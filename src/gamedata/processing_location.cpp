#include "gamedata/processing_location.h"
#include "foundation/game_state_reset.h"

#include "foundation/debug_text.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "interpreter/interpreter_state.h"
#include "messages/message_table.h"
#include "text/text_codes.h"

std::unordered_map<int, int> ValWatchList;

namespace {

std::string RemoveAll(std::string text, const std::string& what) {
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p)) text.erase(p, what.size());
  return text;
}

bool WatchActive() { return TestPlayFlag != 0 && DebugWindowOpen >= 1 && !ValWatchList.empty(); }

void AppendWatchLine(const std::string& line) {
  DebugText += Utf8ToWide(DecodeBackslashes(line).c_str());
  DebugText += L"\r\n";
  DebugTextChanged = 1;
}

}  // namespace

std::string FormatProcessingLocation(bool usePublished) {
  std::string s = GetMessageText(L"処理地点:【");
  const bool running = RunningInterpreter != nullptr && !usePublished;
  int mapEvent = LocationMapEventId, commonEvent = LocationCommonEventId, line = LocationLine;
  if (running) {
    mapEvent = RunningInterpreter->mapEventId;
    commonEvent = RunningInterpreter->commonEventId;
    line = RunningInterpreter->lineIndex;
  }
  if (mapEvent != -1) s += FormatMessageText(GetMessageText(L"マップEv %d "), mapEvent);
  if (commonEvent != -1) s += FormatMessageText(GetMessageText(L"コモンEv %d "), commonEvent);
  if (line != -1)
    s += FormatMessageText(GetMessageText(L"行 %d 】"), line);
  else
    s += GetMessageText(L" イベント処理[外]で問題が起きました 】");
  if (running && RunningInterpreter->caller) {
    s += "       <=[ ";
    s += RemoveAll(FormatEventCallStack(RunningInterpreter->caller, true), "\r\n");
    s += " ]";
  }
  return s;
}

std::string ValWatchLocationTail() {
  std::string s = "\r\n     -->[";
  if (LocationMapEventId != -1) s += "MapEv" + std::to_string(LocationMapEventId) + "/";
  if (LocationCommonEventId != -1) s += FormatMessageText(GetMessageText(L"ｺﾓﾝ%d/"), LocationCommonEventId);
  s += FormatMessageText(GetMessageText(L"%d行]"), LocationLine);
  return s;
}

void LogValWatchAssign(int first, int last, std::optional<int32_t> value,
                       const std::function<int32_t(int)>& readValue) {
  if (!WatchActive()) return;
  for (const auto& [id, flag] : ValWatchList) {
    if (id < first || id > last) continue;
    const int32_t v = value ? *value : (readValue ? readValue(id) : 0);
    std::string line = FormatMessageText(GetMessageText(L"# ValWatch=>  %d = %s"), id, std::to_string(v).c_str());
    AppendWatchLine(line + ValWatchLocationTail());
  }
}

void LogValWatchText(int id, const std::string& text) {
  if (!WatchActive()) return;
  for (const auto& [watched, flag] : ValWatchList) {
    if (watched != id) continue;
    std::string line = RemoveAll(GetMessageText(L"# ValWatch=>  %d = %s"), "%d = %s");
    line += std::to_string(id) + " = " + text;
    AppendWatchLine(line + ValWatchLocationTail());
  }
}

// The store's own watch entry points.
#include "gamedata/variables.h"

void Game_Variables::LogValWatchAssign(int32_t first, int32_t last, const int32_t* value) {
  if (!WatchActive()) return;
  std::optional<int32_t> given;
  if (value) given = *value;
  ::LogValWatchAssign(first, last, given, [this](int id) { return GetVariable(id); });
}

void Game_Variables::LogValWatchText(int32_t id, const std::string& text) { ::LogValWatchText(id, text); }

namespace {
const GameStateRegistrar kValueWatchReset{"value watch", [] {
  ValWatchList.clear();
}};
}  // namespace
