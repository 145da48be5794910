// The message and choice commands (101, 102), the two close requests (104, 105), the
// debug text with its message box and watches (106) and its clearing (107). The commands
// only fill the windows' requests (WindowRequests.message, WindowRequests.choice) and make the
// interpreter wait; the windows show the texts and let it go on when they close.
#include <cstdlib>
#include <string>

#include "foundation/debug_text.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/string_helpers.h"
#include "foundation/text_codes.h"
#include "gamedata/frame_state.h"
#include "gamedata/processing_location.h"
#include "gamedata/system_slots.h"
#include "gamedata/variable_id.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "picture/picture_watch.h"
#include "platform/dx.h"
#include "text/message_expansion.h"
#include "text/message_window.h"
#include "text/text_expand.h"
#include "text/window_requests.h"

namespace {

constexpr int32_t kMessageCode = 101;
constexpr int32_t kChoiceCode = 102;

bool WindowsBusy() {
  const MessageRequest& mq = WindowRequests.message;
  const ChoiceRequest& cq = WindowRequests.choice;
  return !mq.Text.empty() || mq.Expanding || !cq.Texts.empty() || cq.Expanding;
}

void SetBranchResult(Game_EventInterpreter& in, int32_t slot, int32_t value) {
  if (slot >= 0 && slot < kBranchLevels) in.branchResults[size_t(slot)] = value;
}

// Fills the choice request from a choice command. False when every choice text is empty:
// then no window opens, the cancel answer is the branch result at once and the event goes
// on, even while a message shown with the choice waits for its key.
// Long texts go on being expanded in the frames after (message_expansion.h); until they are
// whole the branch result holds the cancel answer, for texts that all turn out empty: the
// window then answers it itself or, with a message shown, lets the event go on, as texts
// empty at once would have.
bool SetUpChoice(Game_EventInterpreter& in, const EventCommand& command) {
  ChoiceRequest& rq = WindowRequests.choice;
  const uint32_t flags = command.args.size() > 1 ? uint32_t(command.args[1]) : 0;
  const int32_t indent = command.indent;
  rq.ForcedClose = 0;
  rq.Count = int32_t(flags & 0xF);
  StartChoiceExpansion(rq, command.strings, in.mapEventId, in.commonEventId, in.mapId, GetPictureFileName);
  in.waitMessage = true;
  rq.CancelIndex = int32_t((flags >> 4) & 0xF) - 2;
  rq.Options = int32_t((flags >> 8) & 0xF);
  rq.WaitingInterpreter = in.Id();
  rq.ResultSlot = indent;
  if (rq.Expanding) {
    SetBranchResult(in, rq.ResultSlot, rq.CancelIndex + 2);
    return true;
  }
  if (!rq.Texts.empty()) return true;
  rq.ForcedClose = 1;
  WindowRequests.message.CloseRequested = 0;
  SetBranchResult(in, rq.ResultSlot, rq.CancelIndex + 2);
  in.waitMessage = false;
  return false;
}

bool CommandMessage(Game_EventInterpreter& in) {
  if (WindowsBusy()) return false;
  // A message is put between system strings 26 and 27, and its leading "@" line sets
  // system variable 0.
  // A long text's codes go on being expanded in the frames after (message_expansion.h).
  std::string text = in.StringArg(0);
  TakeAtLine(text);
  text = WrapText(text, &LiveSystemSlots.messageTexts[0], &LiveSystemSlots.messageTexts[1]);
  in.waitMessage = true;
  MessageRequest& mq = WindowRequests.message;
  mq.WaitingInterpreter = in.Id();
  mq.WaitMode = 1;
  StartMessageExpansion(mq, std::move(text), in.mapEventId, in.commonEventId, in.mapId, GetPictureFileName);
  mq.OpenDelay = LiveSystemSlots.value[SystemSlots::kMessageOpenDelay];
  mq.CloseRequested = 0;
  const EventCommand* next = in.CommandAt(in.line + 1);
  if (next && !next->args.empty() && next->args[0] == kChoiceCode) {
    in.line += 1;
    mq.ChoiceFollows = 1;
    mq.CloseWithChoice = 0;
    if (!SetUpChoice(in, *next)) mq.ChoiceFollows = 0;
  }
  LiveMessageWindow.LocationMapEvent = ProcessingMapEventId;
  LiveMessageWindow.LocationCommon = ProcessingCommonEventId;
  LiveMessageWindow.LocationLine = ProcessingLine;
  return true;
}

bool CommandChoice(Game_EventInterpreter& in) {
  if (WindowsBusy()) return false;
  WindowRequests.message.ChoiceFollows = 0;
  WindowRequests.message.CloseWithChoice = 0;
  SetUpChoice(in, *in.currentCommand);
  return true;
}

bool CommandCloseChoiceWindow(Game_EventInterpreter&) {
  WindowRequests.choice.ForcedClose = 1;
  return true;
}

bool CommandCloseMessageWindow(Game_EventInterpreter&) {
  WindowRequests.message.CloseRequested = 1;
  return true;
}

bool StartsWith(const std::string& s, const char* prefix, std::string* rest) {
  const size_t n = std::char_traits<char>::length(prefix);
  if (s.compare(0, n, prefix) != 0) return false;
  *rest = s.substr(n);
  return true;
}

// "ON=" switches the watch on, "OFF=" (or anything else) off; rest keeps the number's text.
bool WatchSwitch(std::string& rest) {
  std::string after;
  if (StartsWith(rest, "ON=", &after)) {
    rest = after;
    return true;
  }
  if (StartsWith(rest, "OFF=", &after)) rest = after;
  return false;
}

void AppendWatchLine(const std::string& line) {
  if (DebugWindowOpen == 1) AppendDebugLine(DecodeBackslashes(line));
  DebugTextChanged = 1;
}

bool CommandDebugText(Game_EventInterpreter& in) {
  const std::string& d = in.StringArg(0);
  std::string rest;
  if (StartsWith(d, "MessageBox:", &rest)) {
    DxMessageBox("Message", ExpandTextCodes(rest, in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName));
  } else if (StartsWith(d, "PictureWatch:", &rest)) {
    const bool on = WatchSwitch(rest);
    const int32_t n = std::atoi(ExpandTextCodes(rest, in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName).c_str());
    if (on) {
      PictureWatchIds.insert(n);
      AppendWatchLine(FormatMessageText(GetMessageText(L"# 開始 ﾋﾟｸﾁｬ番号監視 %d"), n));
    } else {
      PictureWatchIds.erase(n);
      AppendWatchLine(FormatMessageText(GetMessageText(L"# 終了 ﾋﾟｸﾁｬ番号監視 %d"), n));
    }
    return true;
  } else if (StartsWith(d, "ValWatch:", &rest)) {
    const bool on = WatchSwitch(rest);
    int32_t v = std::atoi(ExpandTextCodes(rest, in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName).c_str());
    if (IsThisCommonSelfId(v)) {
      v = ResolveThisCommonSelfId(v, in.commonEventId);
    } else if (IsThisMapSelfId(v)) {
      if (in.mapEventId == -1) {
        ReportError(true,
                    FormatMessageText(GetMessageText(L"マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"), v),
                    FormatProcessingLocation(false), "");
        return true;
      }
      v = ResolveThisMapSelfId(v, in.mapEventId);
    } else {
      v = ResolveThisEventInfoId(v, in.mapEventId);
    }
    if (on) {
      ValWatchList[v] = 1;
      AppendWatchLine(FormatMessageText(GetMessageText(L"# 開始 変数監視=> %d"), v));
    } else {
      ValWatchList.erase(v);
      AppendWatchLine(FormatMessageText(GetMessageText(L"# 停止 変数監視=> %d"), v));
    }
    return true;
  }
  if (DebugWindowOpen != 1) return true;
  std::string t = ExpandTextCodes(d, in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
  std::string crlf;
  for (char c : t) {
    if (c == '\n') crlf += "\r\n";
    else crlf += c;
  }
  std::string location = " -->[";
  if (ProcessingMapEventId != -1) location += FormatMessageText("MapEv%d/", ProcessingMapEventId);
  if (ProcessingCommonEventId != -1) location += FormatMessageText(GetMessageText(L"ｺﾓﾝ%d/"), ProcessingCommonEventId);
  location += FormatMessageText(GetMessageText(L"%d行]"), ProcessingLine);
  AppendDebugLine(DecodeBackslashes(StripEscapes(crlf)) + DecodeBackslashes(location));
  return true;
}

bool CommandClearDebugText(Game_EventInterpreter&) {
  if (DebugWindowOpen == 1) {
    ClearDebugText();
    DebugTextChanged = 1;
  }
  return true;
}

}  // namespace

void RegisterMessageCommands() {
  RegisterCommandHandler(kMessageCode, CommandMessage);
  RegisterCommandHandler(kChoiceCode, CommandChoice);
  RegisterCommandHandler(104, CommandCloseChoiceWindow);
  RegisterCommandHandler(105, CommandCloseMessageWindow);
  RegisterCommandHandler(106, CommandDebugText);
  RegisterCommandHandler(107, CommandClearDebugText);
}
