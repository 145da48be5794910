// Event calls: 210 calls a map event's page or a common event in the caller's child,
// 211 reserves an event for the idle root, 300 calls a common event by its name (or
// first imports a ".common" file). Each answers true: the callee starts in the call's
// frame and the caller goes on once the callee's list has ended.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "gamedata/common_events.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/call_child.h"
#include "interpreter/call_values.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/event_runner.h"
#include "interpreter/speedup.h"
#include "map/event_seams.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "text/text_expand.h"

namespace {

constexpr int32_t kCommonCodeBase = 500000;
constexpr int32_t kRelativeCommonCode = 599999;

const char* DepthMessage() {
  return GetMessageText(L"【エラー】イベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでした。");
}

// The event code of args[1]: below 500000 a map event; from 500000 a common event, a code
// above 599999 counted from the running common event and clamped to the list. Answers
// false when the list holds no common event to clamp to.
bool ResolveEventCode(Game_EventInterpreter& in, int32_t& code) {
  code = in.GetVariable(in.Arg(1));
  if (code > kRelativeCommonCode) {
    const int count = static_cast<int>(GameCommonEvents.Size());
    if (count == 0) return false;
    int64_t t = static_cast<int64_t>(in.commonEventId) + code - 600100;
    if (t < 0) t = 0;
    if (t > count - 1) t = count - 1;
    code = kCommonCodeBase + static_cast<int32_t>(t);
  }
  return true;
}

Game_EventInterpreter& FreshChild(Game_EventInterpreter& in) {
  // The caller waits on this child; the run loop removes it once its list has ended.
  return in.CallChild();
}

void LinkChild(Game_EventInterpreter& in, Game_EventInterpreter& child) {
  child.callDepth = in.callDepth + 1;
  child.parent = &in;
  child.isParallel = in.isParallel;
}

bool CallMapEvent(Game_EventInterpreter& in, int32_t answeredCode) {
  int32_t id = answeredCode == -1 ? in.mapEventId : answeredCode;
  int32_t page;
  if (GameDataVersion < 323) page = in.GetVariable(in.Arg(2));
  else if (in.Arg(2) < 999999) page = in.Arg(2);
  else {
    // The page is read from the variable after the one named, less one, both counted round
    // as 32-bit numbers: the highest name is followed by the lowest, and the lowest value less
    // one is the highest page, which no event has.
    const auto variable = static_cast<int32_t>(static_cast<uint32_t>(in.Arg(2)) + 1u);
    page = static_cast<int32_t>(static_cast<uint32_t>(in.GetVariable(variable)) - 1u);
  }

  const int index = MapEventIndex(id);
  if (index == -1 || page >= MapEventStoredPageCount(index)) {
    if (TestPlayFlag == 1) {
      ReportError(true, GetMessageText(L"【テストプレイ専用エラー】"),
                  FormatMessageText(GetMessageText(L"存在しないマップEv%d,ページ%dを呼び出そうとしました"), answeredCode, page), "");
    }
    return true;
  }
  if (in.callDepth >= kMaxCallDepth) {
    ReportError(true, DepthMessage(),
                FormatMessageText(GetMessageText(L"マップイベント %d [%s]"), id % 100000, MapEventName(index).c_str()),
                FormatProcessingLocation(false));
    return true;
  }
  EventCommandList commands;
  if (page < 0) {
    // Re-selecting the page may replace a parallel interpreter of the map (perhaps this
    // caller's own): that happens between commands, the retired one executes no more.
    if (GameDataVersion >= 323) {
      RefreshMapEventPage(index, 0);
      LiveEventRunner().TakeMapChanges();
    }
    const int again = MapEventIndex(id);
    const EventCommandList* active = again == -1 ? nullptr : MapEventCommands(again);
    if (active) commands = *active;
  } else if (const EventCommandList* stored = MapEventStoredPage(index, page)) {
    commands = *stored;
  }
  if (InterpreterRetired(in)) return false;
  if (commands.empty()) commands.emplace_back().args = {kEndOfListCode};
  Game_EventInterpreter& child = FreshChild(in);
  child.ownCommands = std::move(commands);
  child.Start(child.ownCommands, id, -1, id, page);
  LinkChild(in, child);
  return true;
}

// Arguments, the child and the return binding of a common-event call (210 and 300).
void CallCommonEvent(Game_EventInterpreter& in, int c) {
  const int32_t flags = in.Arg(2);
  const int n = flags & 0x0F;
  const int m = (flags >> 4) & 0x0F;
  const int32_t selfBase = CommonSelfVariableId(c % 100000, 0);
  std::array<int32_t, 16> numbers{};  // a short command has 0 for the operands it lacks
  for (int i = 0; i < n; ++i) numbers[static_cast<size_t>(i)] = in.Arg(3 + static_cast<size_t>(i));
  PassNumberArguments(in, numbers.data(), n, selfBase);
  for (int j = 0; j < m; ++j) {
    std::string text;
    if (j < 8 && (flags & (1 << (12 + j)))) {
      text = ExpandTextCodes(in.StringArg(static_cast<size_t>(j) + 1), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
    } else {
      text = in.GetString(in.Arg(3 + static_cast<size_t>(n + j)));
    }
    ::SetStringVariable(selfBase + 5 + j, text);
  }
  StartCommonCallChild(in, c);

  const int32_t returnVariable = GameCommonEvents.events[static_cast<size_t>(c)].returnVariable;
  if (!(flags & (1 << 24)) || returnVariable == -1) {
    in.returnTarget = 0;
    return;
  }
  const int32_t v = in.Arg(3 + static_cast<size_t>(n + m));
  int32_t target = 0;
  if (!ResolveReturnTarget(IdsOf(in), v, target)) {
    ReportError(true,
                FormatMessageText(GetMessageText(L"マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"), v),
                FormatProcessingLocation(false), "");
    return;
  }
  in.returnTarget = target;
  in.returnSource = CommonSelfVariableId(c, returnVariable);
}

bool CommandCallEvent(Game_EventInterpreter& in) {
  int32_t code = 0;
  if (!ResolveEventCode(in, code)) return true;
  if (code < kCommonCodeBase) return CallMapEvent(in, code);
  const int c = code % kCommonCodeBase;
  if (c >= static_cast<int>(GameCommonEvents.Size())) {
    if (TestPlayFlag == 1) {
      ReportError(true, GetMessageText(L"【テストプレイ専用エラー】"),
                  FormatMessageText(GetMessageText(L"存在しないコモンEv%dを呼び出そうとしました"), code % kCommonCodeBase), "");
    }
    return true;
  }
  if (in.callDepth >= kMaxCallDepth) {
    ReportError(true, DepthMessage(),
                FormatMessageText(GetMessageText(L"コモンイベント %d [%s]"), c % 100000,
                                  GameCommonEvents.events[static_cast<size_t>(c)].name.c_str()),
                FormatProcessingLocation(false));
    return true;
  }
  CallCommonEvent(in, c);
  return true;
}

bool CommandReserveEvent(Game_EventInterpreter& in) {
  int32_t code = 0;
  if (!ResolveEventCode(in, code)) return true;
  if (code < kCommonCodeBase) {
    const int index = MapEventIndex(code);
    const EventCommandList* list = index == -1 ? nullptr : MapEventCommands(index);
    if (list && !list->empty() && MapEventEraseFadeLeft(index) == -1) SetMapEventStartFlag(index, true);
    return true;
  }
  ReservedCommonEvent = code % kCommonCodeBase;
  return true;
}

bool CommandCommonByName(Game_EventInterpreter& in) {
  const int32_t flags = in.Arg(2);
  std::string name = in.StringArg(0);
  if (flags & (1 << 8)) name = ExpandTextCodes(name, in.mapEventId, in.commonEventId, CurrentMapId(), true, GetPictureFileName);
  int c = -1;
  if (name.size() >= 7 && name.find(".common") != std::string::npos) {
    if (!in.isRoot) {
      ReportError(true, GetMessageText(L"【エラー】並列イベント中では.commonファイルの読み込みはできません。"),
                  FormatProcessingLocation(false), "");
      return true;
    }
    if (TestPlayFlag == 1) {
      ReportError(true, GetMessageText(L"【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対象外になりました。"),
                  GetMessageText(L"正常動作は保証できませんのでご了承ください"), FormatProcessingLocation(false));
    }
    auto known = CommonFileIndex.find(name);
    if (known != CommonFileIndex.end()) {
      c = known->second;
    } else {
      const int count = static_cast<int>(GameCommonEvents.Size());
      const int imported = LoadCommonFile(name, count, count);
      if (imported < 0) return true;
      IndexImportedCommonEvents(name, static_cast<size_t>(count));
      // The new events' self variables start afresh: the numbers 0, the texts (5 to 9) empty.
      for (int i = count; i < count + imported; ++i) {
        for (int k = 0; k < variable_id::kCommonSelfCount; ++k) {
          if (k >= 5 && k <= 9) ::SetStringVariable(CommonSelfVariableId(i, k), "");
          else ::SetVariable(CommonSelfVariableId(i, k), 0);
        }
      }
      c = count;
      PrecompileCommonEvents();
      // Running lists are reached by their common event's number, so the import moves
      // none of them.
    }
  } else {
    auto found = CommonEventNameIndex.find(name);
    if (found == CommonEventNameIndex.end()) return true;
    c = found->second;
  }
  if (c < 0 || c >= static_cast<int>(GameCommonEvents.Size())) return true;
  // Deeper than the cap the call is refused as 210 refuses it: each level would nest
  // another Run (see docs/departures.md).
  if (in.callDepth >= kMaxCallDepth) {
    ReportError(true, GetMessageText(L"コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。"),
                FormatProcessingLocation(false), "");
    return true;
  }
  CallCommonEvent(in, c);
  return true;
}

}  // namespace

Game_EventInterpreter& StartCommonCallChild(Game_EventInterpreter& caller, int common) {
  Game_EventInterpreter& child = caller.CallCommonChild(common, caller.mapEventId, kCommonCodeBase + common);
  LinkChild(caller, child);
  child.isRoot = caller.isRoot;
  return child;
}

void RegisterCallCommands() {
  RegisterCommandHandler(210, CommandCallEvent);
  RegisterCommandHandler(211, CommandReserveEvent);
  RegisterCommandHandler(300, CommandCommonByName);
}
