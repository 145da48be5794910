// One frame of an interpreter: the ended waits taken, its child first, then its waits in a
// fixed order, then commands until one waits; and the per-frame watchdogs.
#include <algorithm>
#include <string>
#include <vector>

#include "display/event_screen_seams.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "interpreter/call_values.h"
#include "interpreter/command_families.h"
#include "interpreter/ended_waits.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/run_loop.h"
#include "interpreter/speedup.h"
#include "map/event_seams.h"
#include "map/map_transfer.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "sound_input/text_input_seams.h"

std::vector<const Game_EventInterpreter*>& RunStack();
void DestroyRetiredInterpreters();

namespace {

// Keeps the stack of running interpreters, so that interpreters retired inside a command
// are destroyed only once the outermost Run has returned, and a called child whose Run has
// returned can go at once. The interpreter running now goes back to the one whose command
// called this Run (none after the outermost), so that nothing later takes a finished run
// for one still going.
struct RunScope {
  Game_EventInterpreter* const caller = CurrentInterpreter;
  explicit RunScope(const Game_EventInterpreter& in) { RunStack().push_back(&in); }
  ~RunScope() {
    RunStack().pop_back();
    CurrentInterpreter = caller;
    if (RunStack().empty()) DestroyRetiredInterpreters();
  }
};

// Removes the called child whose list has ended. When no Run of it is on the stack nothing
// of it is in use and nothing waits on it by pointer: it ends now, and its memory waits
// in the caller for the next call, so a frame of many calls holds one child at a time and
// allocates none. Otherwise it is retired.
void EndCalledChild(Game_EventInterpreter& in) {
  const Game_EventInterpreter* const child = in.child.get();
  const std::vector<const Game_EventInterpreter*>& stack = RunStack();
  if (!child->child && child->textInputHandle == 0 &&
      std::find(stack.rbegin(), stack.rend(), child) == stack.rend()) {
    in.EndChild();
    return;
  }
  RetireInterpreter(std::move(in.child));
}

// The speed-up pass's arithmetic forms of the variable command (interpreter/speedup.h).
constexpr int32_t kFastArithmeticFirst = 210000;
constexpr int32_t kFastArithmeticLast = 210041;

// ExecuteCommand for a called event: its leading arithmetic forms are performed one by one
// by their handler, with the dispatch loop's bookkeeping, and an end of the list right
// after them ends it here; from the first other command on, ExecuteCommand goes on. A
// callee's few lines cost less so than being decoded for the dispatch loop's memo at every
// call.
bool ExecuteCalleeCommands(Game_EventInterpreter& in) {
  if (CommandsThisFrame >= kFrameCommandLimit) return in.ExecuteCommand();
  for (;;) {
    if (SceneRequests.reloadPending) {
      in.line -= 1;  // the line not performed comes again, as in ExecuteCommand
      return true;
    }
    const EventCommandList* list = in.Commands();
    if (!list || in.line < 0 || in.line >= static_cast<int>(list->size())) return in.ExecuteCommand();
    const EventCommand& command = (*list)[static_cast<size_t>(in.line)];
    const int32_t code = command.args.empty() ? 0 : command.args[0];
    if (code == kEndOfListCode) {
      ProcessingLine = in.line;
      in.currentCommand = &command;
      in.EndEvent();
      return true;
    }
    if (code < kFastArithmeticFirst || code > kFastArithmeticLast) return in.ExecuteCommand();
    ProcessingLine = in.line;
    in.currentCommand = &command;
    ExecuteFastForm(in);
    // A form that fell back to its general command may have ended this interpreter.
    if (InterpreterRetired(in)) return false;
    if (++CommandsThisFrame >= kFrameCommandLimit) return true;
    in.line += 1;
  }
}

// No child, no open field and no wait of its own: a pass over an ended list does nothing
// but count itself.
bool NothingPending(const Game_EventInterpreter& in) {
  return !in.child && in.textInputHandle == 0 && in.waitDownload == 0 && !in.waitMessage &&
         in.waitCharacter == kNoWaitCharacter && !in.waitAllRoutes && !in.waitScroll && !in.waitInput &&
         in.inputWaitCount == 0 && in.waitFrames == 0;
}

}  // namespace

bool RunCalledChild(Game_EventInterpreter& in) {
  in.child->Run();
  if (InterpreterRetired(in)) return false;
  if (LoadedThisFrame || SceneInEffect() <= 0) return false;
  if (in.child && !in.child->Running()) {
    ProcessingMapEventId = in.mapEventId;
    ProcessingCommonEventId = in.commonEventId;
    ProcessingLine = in.line - 1;
    ReturnCallValue(in);
    EndCalledChild(in);
  }
  return !in.child;
}

namespace {

void ReportEndlessLoop() {
  const int64_t elapsed = (DxGetTickUs() - FrameClock.startUs) / 1000;
  std::string detail;
  if (elapsed >= 17 * FrameUnit) {
    detail = FormatMessageText(
        GetMessageText(L"1フレームの処理時間が %d msになっています、1フレームの処理はなるべく%dms以下にしてください"),
        static_cast<int>(elapsed), 16 * FrameUnit);
  }
  ReportError(true, GetMessageText(L"1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"),
              detail, FormatProcessingLocation(false));
}

// Every backslash of a typed text becomes the encoded literal backslash, so that it shows
// as itself and never starts a text code; the encoding's own marker byte is dropped.
std::string EncodeTypedText(const std::string& typed) {
  std::string out;
  out.reserve(typed.size());
  for (char c : typed) {
    if (c == '\x01') continue;
    if (c == '\\') out += "\x01\x02\x01";
    else out += c;
  }
  return out;
}

}  // namespace

void Game_EventInterpreter::Run() {
  RunScope scope(*this);
  // The waits the windows and the download ended since the last look, before any is
  // looked at.
  TakeEndedWaits();
  if (InterpreterRetired(*this)) return;
  if (LoadedThisFrame) {
    if (child) {
      child->Run();
      RetireInterpreter(std::move(child));
    }
    return;
  }
  ProcessingMapEventId = mapEventId;
  ProcessingCommonEventId = commonEventId;
  ProcessingLine = line;
  for (;;) {
    CommandsThisFrame += 1;
    if (CommandsThisFrame > kFrameCommandLimit) {
      ReportEndlessLoop();
      waitFrames = 3;
      CommandsThisFrame = 0;
    }
    if (child && !RunCalledChild(*this)) return;
    if (textInputHandle != 0) {
      const bool cancelFlag = TextInputEscPressed();
      const bool confirmFlag = TextInputForcedEnter();
      int state = 0;
      const bool atOnce = (GameDataVersion <= 202 && cancelFlag) || (textInputMode == 0 && cancelFlag) || confirmFlag;
      if (!atOnce) {
        state = TextInputFieldState(textInputHandle);
        if (state == 0) return;
      }
      TextInputActive = 0;
      if (cancelFlag || state == 2) {
        DeleteTextInputField(textInputHandle);
        SetTextInputResult(-1);
        SetString(textInputVariable, textInputPrevious);
        textInputHandle = 0;
        textInputMode = 0;
      } else {
        SetTextInputResult(0);
        const std::string typed = TextInputFieldText(textInputHandle);
        DeleteTextInputField(textInputHandle);
        textInputPrevious += EncodeTypedText(typed);  // the typed text follows the previous one
        SetString(textInputVariable, textInputPrevious);
        textInputHandle = 0;
      }
    }
    if (waitDownload != 0) return;
    if (waitMessage) return;
    if (TransitionHoldsEvents()) return;
    if (waitCharacter != kNoWaitCharacter) {
      Game_Character* c = CharacterByCode(waitCharacter);
      if (c && CharacterRunsForcedRoute(*c)) return;
      waitCharacter = kNoWaitCharacter;
    }
    if (waitAllRoutes) {
      if (AnyForcedRouteRunning()) return;
      waitAllRoutes = false;
    }
    if (waitScroll) {
      if (MapScrollRunning()) return;
      waitScroll = false;
    }
    if (waitInput || inputWaitCount > 0) {
      // The key-input command's wait: nothing else runs until an answer comes.
      if (waitInput) UpdateKeyInputWait(*this);
      return;
    }
    if (waitFrames > 0) {
      waitFrames -= FrameUnit;
      return;
    }
    if (TransferToOtherMapPending()) return;
    if (SceneInEffect() == 0) return;
    if (!Running()) {
      if (isRoot && callDepth == 0) CheckAutoRun();
      if (!Running()) return;
    }
    ProcessingMapId = mapId;
    ProcessingMapEventId = mapEventId;
    ProcessingCommonEventId = commonEventId;
    ProcessingLine = line;
    RequestMapRefresh();
    CurrentInterpreter = this;
    const bool stepOn = callDepth > 0 ? ExecuteCalleeCommands(*this) : ExecuteCommand();
    if (InterpreterRetired(*this)) return;
    if (!stepOn) return;
    if (SceneInEffect() <= 0) return;
    if (DatabaseAccessErrorFlag >= 1) {
      ReportError(true,
                  FormatMessageText(GetMessageText(L"Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました"),
                                    mapEventId, commonEventId, line),
                  "", "");
      DatabaseAccessErrorFlag = 0;
    }
    if (LoadedThisFrame) return;
    line += 1;
    if (!Running() && !(isRoot && callDepth == 0) && CommandsThisFrame < kFrameCommandLimit && NothingPending(*this)) {
      // The list has ended: the next pass would only count itself and return.
      CommandsThisFrame += 1;
      return;
    }
  }
}
