// The common-event speed-up pass: the forms it writes are performed by
// interpreter/fast_forms.cpp and the hot loop (interpreter/hot_loop.cpp).
//
// Every run starts from the editor's forms: codes that hold operands or jump lines go
// back to their editor codes and the lists are emptied, then four passes run over each
// list: runs of empty commands; loop starts for "continue"; loop ends, breaks and counted
// loops of count 0 (backward); then command by command (debug texts, pictures, label
// jumps, case markers, conditions, variable commands).
#include "interpreter/speedup.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/data_loader.h"
#include "gamedata/database.h"
#include "gamedata/records.h"
#include "gamedata/variable_id.h"
#include "interpreter/database_cells.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/fast_data_forms.h"
#include "interpreter/fast_form_codes.h"
#include "interpreter/variable_math.h"
#include "messages/message_table.h"
#include "platform/dx.h"

namespace {

using namespace variable_math;

using variable_id::kLiteralBound;

int32_t& CodeOf(EventCommand& c) { return c.args[0]; }
int32_t Code(const EventCommand& c) { return c.args.empty() ? 0 : c.args[0]; }

// The editor code a form came from (the code itself for an editor code).
int32_t EditorCode(int32_t code) {
  if (code >= 111000 && code <= 111015) return 111;
  if (code >= kFastVariableFirst && code <= kFastVariableLast) return 121;
  if (code == 250100 || code == 250101) return 250;
  if (code >= 255000 && code <= 255304) return 255;
  if (code == kFastElse) return 420;
  if (code == kFastLoopBreak) return 171;
  if (code == kFastLoopContinue) return 176;
  if (code == kFastLoopSkip) return 179;
  if (code == kFastEndlessLoopEnd || code == kFastCountedLoopEnd) return 498;
  if (code == kSkipRun) return 103;
  return code;
}

void Restore(EventCommandList& list) {
  for (EventCommand& c : list) {
    if (!c.args.empty()) CodeOf(c) = EditorCode(CodeOf(c));
    c.jumpTargets.clear();
    c.operands.clear();
  }
}

// ---- Pass 1: runs of empty commands ---------------------------------------------------

bool IsEmpty(const EventCommand& c) {
  const int32_t code = Code(c);
  if (code == 103 || code == kSkipRun) return true;
  return TestPlayFlag == 0 && (code == 106 || code == 107);
}

void MarkEmptyRuns(EventCommandList& list) {
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n;) {
    if (!IsEmpty(list[static_cast<size_t>(i)])) {
      ++i;
      continue;
    }
    int end = i;
    while (end < n && IsEmpty(list[static_cast<size_t>(end)])) ++end;
    if (end - i >= 2) {
      CodeOf(list[static_cast<size_t>(i)]) = kSkipRun;
      list[static_cast<size_t>(i)].jumpTargets = {end - 1};
    }
    i = end;
  }
}

// ---- Passes 2 and 3: loops ------------------------------------------------------------

bool IsLoopEndCode(int32_t code) { return code == 498 || code == kFastEndlessLoopEnd || code == kFastCountedLoopEnd; }

void MarkLoopContinues(EventCommandList& list) {
  std::vector<int32_t> starts{-1};
  for (size_t i = 0; i < list.size(); ++i) {
    EventCommand& c = list[i];
    const int32_t code = Code(c);
    if (code == 170 || code == 179 || code == kFastLoopSkip) {
      starts.push_back(static_cast<int32_t>(i));
    } else if (IsLoopEndCode(code)) {
      if (starts.size() > 1) starts.pop_back();
    } else if (code == 176 && starts.back() != -1) {
      CodeOf(c) = kFastLoopContinue;
      c.jumpTargets = {starts.back(), -1};
    }
  }
}

void MarkLoopEnds(EventCommandList& list) {
  std::vector<int32_t> ends{-1};
  auto pop = [&ends] {
    const int32_t top = ends.back();
    if (ends.size() > 1) ends.pop_back();
    return top;
  };
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    EventCommand& c = list[static_cast<size_t>(i)];
    const int32_t code = Code(c);
    if (IsLoopEndCode(code)) {
      ends.push_back(i);
    } else if (code == 170) {
      const int32_t end = pop();
      if (end != -1) {
        CodeOf(list[static_cast<size_t>(end)]) = kFastEndlessLoopEnd;
        list[static_cast<size_t>(end)].jumpTargets = {i};
      }
    } else if (code == 171 && ends.back() != -1) {
      CodeOf(c) = kFastLoopBreak;
      c.jumpTargets = {ends.back()};
    } else if (code == 179 || code == kFastLoopSkip) {
      // A literal count of 0 passes over the loop; without a loop end it stays general.
      if (c.args.size() >= 2 && c.args[1] == 0 && ends.back() != -1) {
        CodeOf(c) = kFastLoopSkip;
        c.jumpTargets = {ends.back()};
      }
      const int32_t end = pop();
      if (end != -1) {
        CodeOf(list[static_cast<size_t>(end)]) = kFastCountedLoopEnd;
        list[static_cast<size_t>(end)].jumpTargets = {i};
      }
    } else if (code == kFastLoopContinue) {
      if (ends.back() == -1 || c.jumpTargets.size() < 2) {
        CodeOf(c) = 176;
        c.jumpTargets.clear();
      } else {
        c.jumpTargets[1] = ends.back();
      }
    }
  }
}

// ---- Pass 4 ---------------------------------------------------------------------------

void PrecomputeLabelJump(EventCommandList& list, int jumpLine) {
  EventCommand& jump = list[static_cast<size_t>(jumpLine)];
  jump.jumpTargets.clear();
  if (jump.strings.empty() || jump.strings[0].find('\\') != std::string::npos) return;
  const std::string& target = jump.strings[0];
  std::vector<int32_t> stack;
  std::deque<int32_t> edits;
  int state = 0;
  int labelLine = -1;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    if (i == jumpLine) {
      if (state == 0) {
        state = 1;
        continue;
      }
      if (state == -1) break;
    }
    const EventCommand& c = list[static_cast<size_t>(i)];
    const int32_t code = Code(c);
    if (code == 170 || code == 179 || code == kFastLoopSkip) {
      const int32_t descriptor = c.indent * 10 + (code == 170 ? 1 : 0);
      stack.push_back(descriptor);
      if (state == 1) edits.push_back(descriptor);
      else if (state == -1) edits.push_front(-1);
    } else if (IsLoopEndCode(code)) {
      if (state == 1) edits.push_back(-1);
      else if (state == -1 && !stack.empty()) edits.push_front(stack.back());
      if (!stack.empty()) stack.pop_back();
    } else if (code == 212 && state != -1 && !c.strings.empty() && c.strings[0] == target) {
      labelLine = i;
      if (state == 1) break;
      state = -1;
    }
  }
  if (labelLine < 0) return;
  jump.jumpTargets = {1, labelLine, static_cast<int32_t>(edits.size())};
  for (int32_t edit : edits) {
    if (edit == -1) {
      jump.jumpTargets.push_back(-1);
      jump.jumpTargets.push_back(-1);
    } else {
      jump.jumpTargets.push_back(edit / 10);
      jump.jumpTargets.push_back(edit % 10 == 1 ? kEndlessLoopCount : 0);
    }
  }
}

// The line of the next command at the same indent as line `at`, or the list's last line.
int32_t NextAtIndent(const EventCommandList& list, int at) {
  const uint8_t indent = list[static_cast<size_t>(at)].indent;
  for (size_t i = static_cast<size_t>(at) + 1; i < list.size(); ++i)
    if (list[i].indent == indent) return static_cast<int32_t>(i);
  return static_cast<int32_t>(list.size()) - 1;
}

void PrecomputeCondition(EventCommandList& list, int line, int commonEventIndex) {
  EventCommand& c = list[static_cast<size_t>(line)];
  c.jumpTargets.clear();
  c.operands.clear();
  const int count = (c.args.size() >= 2 ? c.args[1] : 0) & 0xF;
  if (count > 4 || c.args.size() < 2 + 3 * static_cast<size_t>(count)) return;
  std::vector<int32_t> targets(12, 0);
  std::vector<int32_t> operands;
  targets[1] = count;
  for (int i = 0; i < count; ++i) {
    const size_t at = 2 + 3 * static_cast<size_t>(i);
    const int32_t leftCode = c.args[at];
    const int32_t rightCode = c.args[at + 1];
    const int32_t flags = c.args[at + 2];
    int32_t left = 0;
    int32_t right = 0;
    if (leftCode >= 1100000000 || !MakeCellHandle(leftCode, commonEventIndex, left)) return;
    if ((flags & 0x10) || rightCode < kLiteralBound) {
      // A literal of 1000000 or more cannot be told from a cell: that condition stays general.
      if (rightCode >= kLiteralBound) return;
      right = rightCode;
    } else if (!MakeCellHandle(rightCode, commonEventIndex, right)) {
      return;
    }
    operands.push_back(left);
    operands.push_back(right);
    targets[2 + static_cast<size_t>(i)] = flags & 0xF;
  }
  // The case markers at the command's indent, up to the branch end.
  std::vector<int32_t> markers;
  std::vector<int32_t> caseLines;
  int32_t branchEnd = -1;
  for (size_t j = static_cast<size_t>(line) + 1; j < list.size(); ++j) {
    const EventCommand& m = list[j];
    if (m.indent != c.indent) continue;
    const int32_t code = Code(m);
    if (code == 499) {
      branchEnd = static_cast<int32_t>(j);
      break;
    }
    if (code == 401 || code == 420) {
      if (markers.size() >= 5) return;
      markers.push_back(static_cast<int32_t>(j));
      if (code == 401) caseLines.push_back(static_cast<int32_t>(j));
    }
  }
  // Every condition needs its own case marker; a damaged branch stays general.
  if (branchEnd < 0 || caseLines.size() < static_cast<size_t>(count) || caseLines.size() > 4) return;
  for (size_t k = 0; k < caseLines.size(); ++k) targets[6 + k] = caseLines[k];
  for (int32_t m : markers) list[static_cast<size_t>(m)].jumpTargets = {2, branchEnd};
  targets[10] = branchEnd;
  for (size_t j = static_cast<size_t>(line) + 1; j < list.size(); ++j) {
    const EventCommand& m = list[j];
    if (m.indent == c.indent && (Code(m) == 420 || Code(m) == 499)) {
      targets[10] = static_cast<int32_t>(j);
      break;
    }
  }
  targets[0] = 1;
  c.jumpTargets = std::move(targets);
  c.operands = std::move(operands);
  if (count == 1 && c.jumpTargets[2] <= 6) CodeOf(c) = kFastConditionFirst + c.jumpTargets[2];
}

void PrecomputeVariable(EventCommand& c, int commonEventIndex) {
  c.jumpTargets.clear();
  c.operands.clear();
  if (c.args.size() < 5 || c.args[1] == 1100000000) return;
  const uint32_t flags = static_cast<uint32_t>(c.args[4]);
  if (flags & 0x100FFu) return;
  const int32_t a = c.args[2];
  const int32_t b = c.args[3];
  if (!IsNumericVariableId(a) || a >= 1000000000 || !IsNumericVariableId(b) || b >= 1000000000) return;
  int32_t target = 0;
  int32_t left = 0;
  int32_t right = 0;
  if (!MakeCellHandle(c.args[1], commonEventIndex, target)) return;
  if (!MakeOperandHandle(a, commonEventIndex, left) || !MakeOperandHandle(b, commonEventIndex, right)) return;
  const int assign = int((flags >> 8) & 0xF);
  const int calc = int((flags >> 12) & 0xF);
  c.jumpTargets = {(calc == 0 || calc == 1) && b == 0 ? 2 : 1, assign, calc, 0, 0, 0, 0, 0};
  c.operands = {target, left, right};
  const bool literals = a < kLiteralBound && b < kLiteralBound;
  if (assign <= 3 && calc <= 2) {
    CodeOf(c) = kFastVariableFirst + 10 * assign + calc;
  } else if (assign == 4 && literals && calc == 0 && WrapAdd(a, b) != 0) {
    CodeOf(c) = 210040;
  } else if (assign == 4 && literals && calc == 1 && a != b) {
    CodeOf(c) = 210041;
  } else if (assign == 0 && (calc == 5 || calc == 7 || calc == 8 || calc == 9)) {
    CodeOf(c) = kFastVariableFirst + calc;
  }
}

// The database command's names given as texts become numbers (type, data, field), looked
// up in the name indexes of the database the command names. A field or data name that is
// not found leaves the rest of the command alone; names still needed at run time (an
// argument of -3 asks for a name-to-number read) keep their flags, and a -3 itself is
// never overwritten, so that the read still happens and a second pass changes nothing.
void ResolveDatabaseNames(EventCommand& c) {
  if (c.args.size() < 5) return;
  const int slot = (c.args[4] >> 8) & 0xF;
  if (slot > kUserNameSlot) return;
  constexpr int32_t kTypeByName = 1 << 16;
  constexpr int32_t kDataByName = 1 << 17;
  constexpr int32_t kFieldByName = 1 << 18;
  if ((c.args[4] & kTypeByName) && c.strings.size() >= 2) {
    const auto found = TypeNameIndex[slot].find(c.strings[1]);
    if (found != TypeNameIndex[slot].end()) {
      c.args[1] = found->second;
      if (c.args[2] != -3 && c.args[3] != -3) c.args[4] &= ~kTypeByName;
    }
  }
  const int32_t type = c.args[1];
  if (type < 0 || type > 999999) return;
  const size_t t = static_cast<size_t>(type);
  if ((c.args[4] & kDataByName) && c.args[2] != -3 && slot != kVariableNameSlot && c.strings.size() >= 3 &&
      t < DataNameIndex[slot].size()) {
    const auto found = DataNameIndex[slot][t].find(c.strings[2]);
    if (found == DataNameIndex[slot][t].end()) return;
    c.args[2] = found->second;
    if (c.args[3] != -3) c.args[4] &= ~kDataByName;
  }
  if ((c.args[4] & kFieldByName) && c.args[3] != -3 && c.strings.size() >= 4 && t < FieldNameIndex[slot].size()) {
    const auto found = FieldNameIndex[slot][t].find(c.strings[3]);
    if (found == FieldNameIndex[slot][t].end()) return;
    c.args[3] = found->second;
    if (c.args[2] != -3) c.args[4] &= ~kFieldByName;
  }
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A value-watch debug text in test play: the pass then leaves every list alone.
bool HasValueWatch(const EventCommandList& list) {
  if (TestPlayFlag != 1) return false;
  for (const EventCommand& c : list)
    if (Code(c) == 106 && !c.strings.empty() && StartsWith(c.strings[0], "ValWatch:")) return true;
  return false;
}

// Pass 4.
void RewriteCommands(EventCommandList& list, int commonEventIndex) {
  const int pictureByte = GameBasicSettings.byteFields[35] ? *GameBasicSettings.byteFields[35] : 0;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    EventCommand& c = list[static_cast<size_t>(i)];
    switch (Code(c)) {
      case 106: {
        if (TestPlayFlag == 0 && (c.strings.empty() || !StartsWith(c.strings[0], "MessageBox:"))) CodeOf(c) = 103;
        break;
      }
      case 150:
        if (pictureByte >= 1 && c.args.size() >= 3 && (c.args[1] & 0xF) == 0 &&
            (((c.args[1] >> 4) & 0xF) == 0 || ((c.args[1] >> 4) & 0xF) == 3)) {
          const bool backslash = !c.strings.empty() && c.strings[0].find('\\') != std::string::npos;
          c.jumpTargets = {backslash ? 1 : 0};
        }
        break;
      case 213: PrecomputeLabelJump(list, i); break;
      case 401:
        if (c.jumpTargets.empty()) c.jumpTargets = {1, NextAtIndent(list, i)};
        break;
      case 420:
        if (c.jumpTargets.empty()) {
          c.jumpTargets = {1, NextAtIndent(list, i)};
          CodeOf(c) = kFastElse;
        }
        break;
      case 111: PrecomputeCondition(list, i, commonEventIndex); break;
      case 121: PrecomputeVariable(c, commonEventIndex); break;
      case 250:
        ResolveDatabaseNames(c);
        PrecomputeDatabaseCell(c, commonEventIndex);
        break;
      case 255: PrecomputeXyArrayCell(c, commonEventIndex); break;
      default: break;
    }
  }
}

}  // namespace

// The absolute id of an integer cell the code names for common event `c`; false when it
// names none (literals, map-event self variables, texts, missing cells).
bool MakeCellHandle(int32_t code, int commonEventIndex, int32_t& handle) {
  if (IsPlainThisCommonSelfId(code)) {
    if (commonEventIndex < 0) return false;
    code = ResolveThisCommonSelfId(code, commonEventIndex);
  }
  if (code < variable_id::kVariableSetFirst) return false;
  if (!ResolveCell(code)) return false;
  handle = code;
  return true;
}

// A literal (below 1000000) or a cell.
bool MakeOperandHandle(int32_t code, int commonEventIndex, int32_t& handle) {
  if (code < kLiteralBound) {
    handle = code;
    return true;
  }
  return MakeCellHandle(code, commonEventIndex, handle);
}

bool PrecompileCommandList(EventCommandList& list, int commonEventIndex) {
  ForgetKeptDecodings();
  if (HasValueWatch(list)) return false;
  Restore(list);
  MarkEmptyRuns(list);
  MarkLoopContinues(list);
  MarkLoopEnds(list);
  RewriteCommands(list, commonEventIndex);
  return true;
}

void PrecompileCommonEvents() {
  ForgetKeptDecodings();
  std::vector<CommonEvent>& events = GameCommonEvents.events;
  // A value-watch text anywhere switches the whole pass off: found before anything is
  // rewritten, so every list stays as it was (and running interpreters keep theirs).
  for (const CommonEvent& e : events) {
    if (!HasValueWatch(e.commands)) continue;
    DxSetWindowTitle(GetMessageText(L"* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。"));
    DxPumpMessages();
    DxWaitMs(400);
    return;
  }
  for (size_t c = 0; c < events.size(); ++c) {
    if (c % 40 == 0) DxPumpMessages();
    PrecompileCommandList(events[c].commands, static_cast<int>(c));
  }
}

void ReloadCommonEvents() {
  ForgetKeptDecodings();
  if (GameCommonEvents.events.empty()) GameCommonEvents.SetCount(1);
  LoadCommonEventData(GameCommonEvents, BasicDataPath("CommonEvent.dat"));
  RebuildCommonEventIndexes();
  PrecompileCommonEvents();
}
