// The common-event speed-up pass and the fast forms it writes.
//
// Every run starts from the editor's forms: codes that hold operands or jump lines go
// back to their editor codes and the lists are emptied, then four passes run over each
// list: runs of empty commands; loop starts for "continue"; loop ends, breaks and counted
// loops of count 0 (backward); then command by command (debug texts, pictures, label
// jumps, case markers, conditions, variable commands).
#include "interpreter/speedup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <deque>
#include <string>
#include <vector>

#include "display/event_screen_seams.h"
#include "display/scene_requests.h"
#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/data_loader.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/records.h"
#include "gamedata/variable_id.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/commands_condition.h"
#include "interpreter/commands_variable.h"
#include "interpreter/database_cells.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/fast_data_forms.h"
#include "interpreter/leaf_call.h"
#include "interpreter/string_set_form.h"
#include "interpreter/variable_math.h"
#include "map/map_transfer.h"
#include "messages/message_table.h"
#include "platform/dx.h"

namespace {

using namespace variable_math;

// ---- Codes --------------------------------------------------------------------------------

constexpr int32_t kSkipRun = 103000;
constexpr int32_t kFastConditionFirst = 111000;
constexpr int32_t kFastLoopBreak = 171000;
constexpr int32_t kFastLoopContinue = 176000;
constexpr int32_t kFastLoopSkip = 179000;
constexpr int32_t kFastVariableFirst = 210000;
constexpr int32_t kFastVariableLast = 210043;
constexpr int32_t kFastElse = 420000;
constexpr int32_t kFastEndlessLoopEnd = 498000;
constexpr int32_t kFastCountedLoopEnd = 498001;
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

// ---- Fast forms -----------------------------------------------------------------------

void PopLoop(Game_EventInterpreter& in) {
  if (in.loopIndents.empty()) return;
  in.loopIndents.pop_back();
  in.loopCounters.pop_back();
}

bool RunGeneralVariable(Game_EventInterpreter& in) {
  const CommandRow& row = FindCommandRow(121);
  if (row.handler) row.handler(in);
  return true;
}

// The variable sets as a hot loop sees them: taken again after anything that may resize them.
struct HotSets {
  std::vector<int32_t>* sets;
  uint32_t count;
  void Take() {
    sets = LiveVariables.variableSets.data();
    count = static_cast<uint32_t>(LiveVariables.variableSets.size());
  }
  int32_t* Cell(int32_t id) const {
    const uint32_t normal = static_cast<uint32_t>(id) - 2000000u;
    if (normal >= 1000000u) return ResolveCell(id);
    const uint32_t s = normal / 100000u;
    const uint32_t n = normal - s * 100000u;
    if (s >= count) return nullptr;
    std::vector<int32_t>& set = sets[s];
    return n < set.size() ? set.data() + n : nullptr;
  }
  bool Read(int32_t handle, int32_t& value) const {
    if (handle < 1000000) {
      value = handle;
      return true;
    }
    const int32_t* cell = Cell(handle);
    if (!cell) return false;
    value = *cell;
    return true;
  }
};

// The arithmetic forms: false, changing nothing, when an operand no longer resolves (the
// general command runs then).
inline bool HotArithmetic(int form, const EventCommand& c, const HotSets& hot) {
  if (c.operands.size() < 3) return false;
  const int32_t* ops = c.operands.data();
  int32_t* t = hot.Cell(ops[0]);
  int32_t p = 0;
  int32_t q = 0;
  if (!t || !hot.Read(ops[1], p) || !hot.Read(ops[2], q)) return false;
  return ArithmeticFormValue(form, *t, p, q, *t);
}

bool FastVariable(Game_EventInterpreter& in, int32_t code) {
  HotSets hot;
  hot.Take();
  return HotArithmetic(code - kFastVariableFirst, *in.currentCommand, hot) || RunGeneralVariable(in);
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

bool RunPrecomputedVariable(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.jumpTargets.size() != 8 || c.operands.size() < 3) return false;
  const int kind = c.jumpTargets[0];
  if (kind != 1 && kind != 2) return false;
  int32_t* t = ResolveCell(c.operands[0]);
  if (!t) return false;
  const int32_t a = ReadOperand(c.operands[1]);
  int32_t b = kind == 2 ? 0 : ReadOperand(c.operands[2]);
  const int32_t r = VariableArithmetic(c.jumpTargets[2], a, b, true);
  int32_t out = 0;
  if (VariableAssignment(c.jumpTargets[1], *t, r, a, b, true, out)) *t = out;
  return true;
}

bool ExecuteFastForm(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  const int32_t code = c.args[0];
  const std::vector<int32_t>& jt = c.jumpTargets;
  if (code >= kFastVariableFirst && code <= kFastVariableLast) return FastVariable(in, code);
  if (code == kFastDatabaseWrite || code == kFastDatabaseRead) {
    RunFastDatabaseCell(in);
    return true;
  }
  if (IsFastXyCode(code)) {
    RunFastXyArrayCell(in);
    return true;
  }
  switch (code) {
    case kSkipRun:
    case kFastLoopSkip:
    case kFastEndlessLoopEnd:
      if (!jt.empty()) in.line = jt[0];
      return true;
    case kFastLoopBreak:
      if (!jt.empty()) in.line = jt[0];
      PopLoop(in);
      return true;
    case kFastLoopContinue:
      if (jt.size() < 2) return true;
      if (!in.loopCounters.empty() && in.loopCounters.back() > 0) {
        in.loopCounters.back() -= 1;
        in.line = jt[0];
      } else {
        in.line = jt[1];
        PopLoop(in);
      }
      return true;
    case kFastCountedLoopEnd:
      if (!in.loopCounters.empty() && in.loopCounters.back() > 0 && !jt.empty()) {
        in.loopCounters.back() -= 1;
        in.line = jt[0];
      } else {
        PopLoop(in);
      }
      return true;
    case kFastElse: {
      int32_t& result = in.BranchResult();
      if (result == in.Arg(1)) result = kNoBranchResult;
      else if (jt.size() >= 2) in.line = jt[1] - 1;
      return true;
    }
    default:
      break;
  }
  if (code >= kFastConditionFirst && code <= kFastConditionFirst + 6) {
    in.BranchResult() = kNoBranchResult;
    if (jt.size() < 11 || c.operands.size() < 2) return true;
    const bool holds = NumberConditionHolds(code - kFastConditionFirst, ReadOperand(c.operands[0]),
                                            ReadOperand(c.operands[1]));
    in.line = holds ? jt[6] : jt[10];
  }
  return true;
}


// ---- The hot loop ---------------------------------------------------------------------
//
// The hot forms (arithmetic, loop ends, breaks and continues, one-comparison conditions,
// case markers, plain jumps, database and XY-array cells that need no report) run inline
// with the line and the frame's count in locals. Each line is decoded once per call into
// a HotLine: its cells as pointers, its literals in the line itself, its jump lines, an
// XY form's array. Only hot forms run between two decodings, and they write integers
// alone (an XY form may grow or create an array, never take one out of the store), so a
// decoded cell or array stays where it is; every other form goes
// through ExecuteFastForm with the interpreter in step, after which every line is decoded
// again (the store may have grown, moved or been replaced).
//
// Lists the pass has not rewritten (map-event pages, a common event's own commands the
// pass left alone) take the same loop through the general forms that have a decoded one:
// plain variable commands, loop ends and commands that do nothing. These follow their
// handlers' rules exactly; the pass's forms are never made from them.
namespace {

enum HotKind : uint8_t {
  // 0 to 41: the arithmetic forms, numbered as code - 210000.
  kHotConditionFirst = 64,  // 64 to 70: one comparison, numbered as code - 111000
  kHotLoopEnd = 72,         // 498001
  kHotJump,                 // 103000, 179000, 498000
  kHotBreak,                // 171000
  kHotContinue,             // 176000
  kHotElse,                 // 420000
  kHotDatabase,             // 250100, 250101 in place; else as kHotSlow
  kHotXyCell,               // 255000 to 255304 in place inside the array limits; else as kHotSlow
  kHotSlow,                 // a form performed by ExecuteFastForm
  kHotPlainVariable,        // 121 on normal variables and literals (the handler's plain path)
  kHotPlainLoopEnd,         // 498: back to the loop start found above, or the loop closes
  kHotNothing,              // a code the table performs as nothing
  kHotPrecomputedVariable,  // 121 with the pass's jump list (operators without a fast code)
  kHotPlainCondition,       // 111 on normal variables and literals (the handler's rules)
  kHotPlainBranchEnd,       // 499: the branch result of its indent cleared
  kHotStringSet,            // 122 setting a text of "\v[n]" codes; else as kHotLeave
  kHotPlainDatabase,        // 250 on one integer cell in place; else as kHotLeave
  kHotPlainXyCell,          // 255 on one cell inside the array limits; else as kHotLeave
  kHotLeafCall,             // 210 of a common event that only computes (leaf_call.h); else as kHotLeave
  kHotLeave,                // no decoded form: the dispatch loop runs it
};

struct HotLine {
  uint64_t stamp = 0;  // the decoding the line belongs to; any other is stale
  uint8_t kind = kHotLeave;
  uint8_t indent = 0;
  int32_t next = 0;   // the jump line; a condition's line when it holds
  int32_t other = 0;  // a condition's line when it fails; a continue's line past the loop
  int32_t* target = nullptr;
  const int32_t* left = nullptr;
  const int32_t* right = nullptr;
  int32_t leftLiteral = 0;   // a literal operand (a case marker's value)
  int32_t rightLiteral = 0;
  PlainVariable plain;       // a plain variable command's cells
  HotXyCell xy;              // an XY-array cell form's places and array
  uint64_t arrayEntry = 0;   // the entry whose stamp xy.array was found under
  PlainCondition condition;  // a plain condition's cells
  StringSetForm stringSet;   // a string set's parsed text
  DatabaseCellForm database; // a database command's cell form
  uint32_t leafCall = 0;     // a leaf call's place in its memo's leafCalls
};


// Decodings are numbered across calls; a line decoded under another number is stale.
uint64_t NextHotStamp() {
  static uint64_t stamp = 0;
  return ++stamp;
}

// ---- Decoded lines kept between entries
//
// A run of a list enters the hot loop again after every command that returns to the run
// loop (a call, a message, a wait), and its lines decode to the same thing each time. So
// the lines are kept for the last few runs (an interpreter's run number and its list) and
// taken again while what they were decoded under holds: no list edited in place, test play
// and the decoded forms as they were, and each variable set a kept line points into where
// it was and as long. A line with a place anywhere else (a common self variable, a
// database cell) is decoded again at each entry; an XY-array line looks its array up again.

bool& DecodedGeneralForms();

// Edits of command lists in place, as announced (the pass's rewrites, a reload).
uint64_t& CommandListEdits() {
  static uint64_t edits = 0;
  return edits;
}

struct HotMemo {
  uint64_t run = 0;  // the interpreter's run number; 0: unused
  const EventCommandList* list = nullptr;
  size_t size = 0;
  uint64_t listEdits = 0;
  int testPlay = 0;
  bool decodedForms = true;
  const std::vector<int32_t>* sets = nullptr;  // the variable sets as the lines were decoded
  std::vector<std::pair<const int32_t*, size_t>> setStorage;
  uint64_t usedSets = 0;  // the sets that kept lines point into, a bit each (the rest: 63)
  uint64_t keepStamp = 0;  // lines stamped with it hold while all of the above holds
  uint64_t lastUse = 0;
  std::vector<HotLine> lines;
  // The decoded leaf calls of the lines decoded in the current entry (none is kept).
  std::vector<LeafCall> leafCalls;
};

constexpr size_t kHotMemos = 4;

std::array<HotMemo, kHotMemos>& HotMemos() {
  static std::array<HotMemo, kHotMemos> memos;
  return memos;
}

// The sets themselves where they were, and each set a kept line points into.
bool SetsWhereTheyWere(const HotMemo& m) {
  const std::vector<std::vector<int32_t>>& sets = LiveVariables.variableSets;
  if (m.sets != sets.data() || m.setStorage.size() != sets.size()) return false;
  for (uint64_t used = m.usedSets; used != 0; used &= used - 1) {
    const size_t s = static_cast<size_t>(std::countr_zero(used));
    const size_t at = std::min(s, sets.size() - 1);  // bit 63 stands for the sets from 63 on
    for (size_t k = at; k < (s == 63 ? sets.size() : at + 1); ++k)
      if (m.setStorage[k].first != sets[k].data() || m.setStorage[k].second != sets[k].size()) return false;
  }
  return true;
}

bool MemoHolds(const HotMemo& m, const Game_EventInterpreter& in, const EventCommandList& list) {
  return m.run == in.runNumber && m.list == &list && m.size == list.size() && m.listEdits == CommandListEdits() &&
         m.testPlay == TestPlayFlag && m.decodedForms == DecodedGeneralForms() && SetsWhereTheyWere(m);
}

// Makes `m` the memo of this run as things are now; its kept lines are stale from here on.
void RestartMemo(HotMemo& m, const Game_EventInterpreter& in, const EventCommandList& list) {
  m.run = in.runNumber;
  m.list = &list;
  m.size = list.size();
  m.listEdits = CommandListEdits();
  m.testPlay = TestPlayFlag;
  m.decodedForms = DecodedGeneralForms();
  const std::vector<std::vector<int32_t>>& sets = LiveVariables.variableSets;
  m.sets = sets.data();
  m.setStorage.resize(sets.size());
  for (size_t s = 0; s < sets.size(); ++s) m.setStorage[s] = {sets[s].data(), sets[s].size()};
  m.usedSets = 0;
  m.keepStamp = NextHotStamp();
  if (m.lines.size() < list.size()) m.lines.resize(list.size());
}

// The memo of this run, kept or made afresh in the one used longest ago.
HotMemo& MemoFor(const Game_EventInterpreter& in, const EventCommandList& list) {
  static uint64_t uses = 0;
  static HotMemo* last = nullptr;  // the memo of the last entry, most often this one's
  HotMemo* pick = last;
  if (!pick || pick->run != in.runNumber || pick->list != &list) {
    std::array<HotMemo, kHotMemos>& memos = HotMemos();
    pick = &memos[0];
    for (HotMemo& m : memos) {
      if (m.run == in.runNumber && m.list == &list) {
        pick = &m;
        break;
      }
      if (m.lastUse < pick->lastUse) pick = &m;
    }
    pick->lastUse = ++uses;
    last = pick;
  }
  if (!MemoHolds(*pick, in, list)) RestartMemo(*pick, in, list);
  return *pick;
}

// Whether a place lies in the line or in a variable set's storage as the memo took it (the
// set is then marked used: the memo holds only while that set stays where it is).
bool KeptPlace(const void* place, const HotLine& h, HotMemo& m) {
  if (place == nullptr) return true;
  const auto* byte = static_cast<const unsigned char*>(place);
  const auto* lineStart = reinterpret_cast<const unsigned char*>(&h);
  if (byte >= lineStart && byte < lineStart + sizeof(HotLine)) return true;
  const auto* cell = static_cast<const int32_t*>(place);
  for (size_t s = 0; s < m.setStorage.size(); ++s) {
    const auto& [data, size] = m.setStorage[s];
    if (data && cell >= data && cell < data + size) {
      m.usedSets |= uint64_t{1} << std::min<size_t>(s, 63);
      return true;
    }
  }
  return false;
}

// An XY-array line kept from an earlier entry looks its array up again: arrays may have
// gone or come between entries (within one, the hot forms take none away).
inline void FindArrayInThisEntry(HotLine& h, uint64_t entryStamp) {
  if (h.arrayEntry == entryStamp) return;
  h.xy.array = nullptr;
  h.arrayEntry = entryStamp;
}

// A decoded line that holds while its memo does: its places lie only in the variable sets
// or in itself.
bool KeptBetweenEntries(const HotLine& h, HotMemo& m) {
  switch (h.kind) {
    case kHotXyCell:
    case kHotPlainXyCell:
      // The array itself is looked up again in each entry (arrayEntry).
      return KeptPlace(h.xy.number, h, m) && KeptPlace(h.xy.row, h, m) && KeptPlace(h.xy.column, h, m) &&
             KeptPlace(h.xy.read ? h.xy.target : h.xy.value, h, m);
    case kHotPlainVariable:
      return KeptPlace(h.plain.target, h, m) && KeptPlace(h.plain.a, h, m) && KeptPlace(h.plain.b, h, m);
    case kHotPlainCondition:
      for (int i = 0; i < h.condition.count; ++i)
        if (!KeptPlace(h.condition.left[i], h, m) || !KeptPlace(h.condition.right[i], h, m)) return false;
      return true;
    case kHotPrecomputedVariable:
      return KeptPlace(h.target, h, m) && KeptPlace(h.left, h, m) && KeptPlace(h.right, h, m);
    case kHotLeafCall:
      return false;  // its cells lie in the callee's self variables too
    default:
      // The arithmetic forms and the one-comparison conditions keep their places as the
      // precomputed command does; the other kinds hold none.
      if (h.kind <= kHotConditionFirst + 6)
        return KeptPlace(h.target, h, m) && KeptPlace(h.left, h, m) && KeptPlace(h.right, h, m);
      return true;
  }
}

// A literal into `literal`, or a cell; false when the handle names no cell.
bool HotOperand(const HotSets& hot, int32_t handle, int32_t& literal, const int32_t*& place) {
  if (handle < kLiteralBound) {
    literal = handle;
    place = &literal;
    return true;
  }
  place = hot.Cell(handle);
  return place != nullptr;
}

// A condition's operand: a cell it no longer names reads 0.
void HotConditionOperand(const HotSets& hot, int32_t handle, int32_t& literal, const int32_t*& place) {
  if (HotOperand(hot, handle, literal, place)) return;
  literal = 0;
  place = &literal;
}

// A variable command the pass precomputed without giving it a fast code (division,
// remainder, random, the other assignments): its cells found once, performed as
// RunPrecomputedVariable performs it. `next` holds the assignment, `other` the operator.
void DecodePrecomputedVariable(HotLine& h, const EventCommand& c, const HotSets& hot) {
  const IntList& jt = c.jumpTargets;
  const IntList& ops = c.operands;
  if (jt.size() != 8 || ops.size() < 3 || (jt[0] != 1 && jt[0] != 2)) return;
  h.target = hot.Cell(ops[0]);
  if (!h.target || !HotOperand(hot, ops[1], h.leftLiteral, h.left)) return;
  if (jt[0] == 2) {
    h.rightLiteral = 0;
    h.right = &h.rightLiteral;
  } else if (!HotOperand(hot, ops[2], h.rightLiteral, h.right)) {
    return;
  }
  h.next = jt[1];
  h.other = jt[2];
  h.kind = kHotPrecomputedVariable;
}

inline void PerformPrecomputedVariable(const HotLine& h) {
  const int32_t a = *h.left;
  int32_t b = *h.right;
  const int32_t r = VariableArithmetic(h.other, a, b, true);
  int32_t out = 0;
  if (VariableAssignment(h.next, *h.target, r, a, b, true, out)) *h.target = out;
}

void DecodeHotLine(HotLine& h, const EventCommand& c, const HotSets& hot) {
  h.kind = kHotLeave;
  h.target = nullptr;
  h.left = h.right = nullptr;
  if (c.args.empty()) return;
  const int32_t code = c.args[0];
  const IntList& jt = c.jumpTargets;
  const IntList& ops = c.operands;
  h.indent = c.indent;
  const uint32_t form = static_cast<uint32_t>(code - kFastVariableFirst);
  if (IsArithmeticForm(form) && ops.size() >= 3) {
    h.target = hot.Cell(ops[0]);
    if (h.target && HotOperand(hot, ops[1], h.leftLiteral, h.left) &&
        HotOperand(hot, ops[2], h.rightLiteral, h.right)) {
      h.kind = static_cast<uint8_t>(form);
      return;
    }
  }
  const uint32_t op = static_cast<uint32_t>(code - kFastConditionFirst);
  if (op <= 6u && jt.size() >= 11 && ops.size() >= 2) {
    HotConditionOperand(hot, ops[0], h.leftLiteral, h.left);
    HotConditionOperand(hot, ops[1], h.rightLiteral, h.right);
    h.next = jt[6];
    h.other = jt[10];
    h.kind = static_cast<uint8_t>(kHotConditionFirst + op);
  } else if (code == kFastCountedLoopEnd && !jt.empty()) {
    h.next = jt[0];
    h.kind = kHotLoopEnd;
  } else if ((code == kSkipRun || code == kFastLoopSkip || code == kFastEndlessLoopEnd) && !jt.empty()) {
    h.next = jt[0];
    h.kind = kHotJump;
  } else if (code == kFastLoopBreak && !jt.empty()) {
    h.next = jt[0];
    h.kind = kHotBreak;
  } else if (code == kFastLoopContinue && jt.size() >= 2) {
    h.next = jt[0];
    h.other = jt[1];
    h.kind = kHotContinue;
  } else if (code == kFastElse && jt.size() >= 2) {
    h.leftLiteral = c.args.size() > 1 ? c.args[1] : 0;
    h.other = jt[1] - 1;
    h.kind = kHotElse;
  } else if (code == kFastDatabaseWrite || code == kFastDatabaseRead) {
    h.kind = kHotDatabase;
  } else if (IsFastXyCode(code)) {
    h.kind = DecodeHotXyCell(c, h.xy) ? kHotXyCell : kHotSlow;
  } else if (IsFastFormCode(code)) {
    h.kind = kHotSlow;
  } else if (code == 121) {
    DecodePrecomputedVariable(h, c, hot);
  }
}

// The string command returns to the run loop, which looks at the frame's state before it
// runs the next command. Performed in place, the set must find nothing there that would
// stop the frame after it or report: no wait, no child, a scene in effect, no save loaded,
// no database report pending. (The frame's command limit falls alike either way.)
bool RunLoopStepsOn(const Game_EventInterpreter& in) {
  return SceneInEffect() > 0 && !LoadedThisFrame && DatabaseAccessErrorFlag < 1 && !SceneRequests.reloadPending &&
         !in.child && in.textInputHandle == 0 && in.waitDownload == 0 && !in.waitMessage &&
         in.waitCharacter == kNoWaitCharacter && !in.waitAllRoutes && !in.waitScroll && !in.waitInput &&
         in.inputWaitCount <= 0 && in.waitFrames <= 0 && !TransitionHoldsEvents() && !TransferToOtherMapPending();
}

bool& DecodedGeneralForms() {
  static bool on = true;
  return on;
}

// A decoded line that only computes cells: an arithmetic form, a plain variable command or
// a command that does nothing.
bool IsPureLine(const HotLine& h) {
  return h.kind < kHotConditionFirst || h.kind == kHotPlainVariable || h.kind == kHotNothing;
}

inline void PerformPureLine(const HotLine& h) {
  switch (h.kind) {
    case 0: *h.target = WrapAdd(*h.left, *h.right); break;
    case 1: *h.target = WrapSub(*h.left, *h.right); break;
    case 2: *h.target = WrapMul(*h.left, *h.right); break;
    case 5: *h.target = *h.left & *h.right; break;
    case 7: *h.target = *h.left | *h.right; break;
    case 8: *h.target = *h.left ^ *h.right; break;
    case 9: *h.target = Shift(*h.left, *h.right); break;
    case 10: *h.target = WrapAdd(*h.target, WrapAdd(*h.left, *h.right)); break;
    case 11: *h.target = WrapAdd(*h.target, WrapSub(*h.left, *h.right)); break;
    case 12: *h.target = WrapAdd(*h.target, WrapMul(*h.left, *h.right)); break;
    case 20: *h.target = WrapSub(*h.target, WrapAdd(*h.left, *h.right)); break;
    case 21: *h.target = WrapSub(*h.target, WrapSub(*h.left, *h.right)); break;
    case 22: *h.target = WrapSub(*h.target, WrapMul(*h.left, *h.right)); break;
    case 30: *h.target = WrapMul(*h.target, WrapAdd(*h.left, *h.right)); break;
    case 31: *h.target = WrapMul(*h.target, WrapSub(*h.left, *h.right)); break;
    case 32: *h.target = WrapMul(*h.target, WrapMul(*h.left, *h.right)); break;
    case 40: *h.target = WrapDiv(*h.target, WrapAdd(*h.left, *h.right)); break;
    case 41: *h.target = WrapDiv(*h.target, WrapSub(*h.left, *h.right)); break;
    case kHotPlainVariable: PerformPlainVariable(h.plain); break;
    default: break;  // kHotNothing
  }
}

// A loop end going back to its start, lines (start, end) between them: when every one of
// them is decoded in this run and pure, the loop goes round in place while its counter
// lasts and the frame's command budget leaves room for whole rounds (each round counts its
// lines and the loop end, as the lines one by one would). `count` is the budget used before
// this loop end; answers the commands the rounds performed.
int RepeatPureBody(const HotLine* lines, uint64_t stamp, uint64_t keepStamp, int start, int end, int32_t& counter,
                   int count) {
  if (counter <= 0 || start + 1 >= end) return 0;
  for (int i = start + 1; i < end; ++i)
    if ((lines[i].stamp != stamp && lines[i].stamp != keepStamp) || !IsPureLine(lines[i])) return 0;
  const int perRound = end - start;  // the body and the loop end
  const int64_t room = (int64_t{kFrameCommandLimit} - 1 - (count + 1)) / perRound;
  const int32_t rounds = static_cast<int32_t>(std::min<int64_t>(counter, std::max<int64_t>(room, 0)));
  const HotLine* const first = lines + start + 1;
  const HotLine* const last = lines + end;
  if (perRound == 2) {
    const HotLine& only = *first;
    for (int32_t r = 0; r < rounds; ++r) PerformPureLine(only);
  } else {
    for (int32_t r = 0; r < rounds; ++r)
      for (const HotLine* h = first; h != last; ++h) PerformPureLine(*h);
  }
  counter -= rounds;
  return rounds * perRound;
}

// The general forms with a decoded one, as their handlers perform them. `line` is the
// command's own line of `list`.
void DecodePlainLine(HotLine& h, const EventCommandList& list, int line) {
  h.kind = kHotLeave;
  if (!DecodedGeneralForms()) return;
  const EventCommand& c = list[static_cast<size_t>(line)];
  const int32_t code = c.args.empty() ? 0 : c.args[0];
  h.indent = c.indent;
  if (code == 121) {
    // A precomputed jump list goes to its own path first.
    if (c.jumpTargets.empty() && DecodePlainVariable(c, h.plain)) h.kind = kHotPlainVariable;
  } else if (code == 498) {
    // The loop start is the nearest line above at the loop end's indent.
    h.next = -1;
    for (int i = line - 1; i >= 0; --i) {
      if (list[static_cast<size_t>(i)].indent == c.indent) {
        h.next = i;
        break;
      }
    }
    h.kind = kHotPlainLoopEnd;
  } else if (code == 111) {
    // A precomputed jump list goes to the handler's own path.
    if (c.jumpTargets.empty() && DecodePlainCondition(c, h.condition)) h.kind = kHotPlainCondition;
  } else if (code == 401 || code == 420 || code == 402 || code == 421) {
    // The case markers as CommandBranchCase and CommandBranchCaseOther perform them.
    const IntList& jt = c.jumpTargets;
    const bool other = code == 402 || code == 421;
    if (!other && jt.size() >= 2 && jt[0] == 2) {
      h.next = jt[1] - 1;
      h.kind = kHotJump;
      return;
    }
    h.leftLiteral = c.args.size() > 1 ? c.args[1] : 0;
    if (!other && jt.size() >= 2 && jt[0] == 1) {
      h.other = jt[1] - 1;
    } else {
      // The next line at the marker's indent, or the list's last line.
      const int size = static_cast<int>(list.size());
      h.other = size - 1;
      for (int i = line + 1; i < size; ++i) {
        if (list[static_cast<size_t>(i)].indent == c.indent) {
          h.other = i - 1;
          break;
        }
      }
    }
    h.kind = kHotElse;
  } else if (code == 499) {
    h.kind = kHotPlainBranchEnd;
  } else if (code == 122) {
    if (DecodeStringSetForm(c, h.stringSet)) h.kind = kHotStringSet;
  } else if (code == 250) {
    // The forms the pass would make, held here: the list stays as it is. Test play's
    // value watch logs what the general command stores.
    if (TestPlayFlag == 0 && MakeDatabaseCellForm(c, -1, h.database)) h.kind = kHotPlainDatabase;
  } else if (code == 255) {
    if (TestPlayFlag == 0 && DecodePlainXyCell(c, h.xy)) h.kind = kHotPlainXyCell;
  } else if (code == 210) {
    h.kind = kHotLeafCall;  // decoded by DecodeLeafLine, which knows the caller
  } else if (code >= 0 && code < 103000) {
    const CommandKind kind = FindCommandRow(code).kind;
    if (kind == CommandKind::kNoOperation || kind == CommandKind::kNoHandler) h.kind = kHotNothing;
  }
}

// A call DecodePlainLine marked: decoded into the memo's leaf calls, or left to the
// dispatch loop.
void DecodeLeafLine(HotLine& h, const Game_EventInterpreter& in, const EventCommand& c, HotMemo& m) {
  LeafCall call;
  if (!DecodeLeafCall(in, c, call)) {
    h.kind = kHotLeave;
    return;
  }
  h.leafCall = static_cast<uint32_t>(m.leafCalls.size());
  m.leafCalls.push_back(std::move(call));
}

}  // namespace

bool RunFastForms(Game_EventInterpreter& in, const EventCommandList& list) {
  const EventCommand* const commands = list.data();
  const int size = static_cast<int>(list.size());
  HotMemo* memo = &MemoFor(in, list);
  HotLine* lines = memo->lines.data();
  // Lines decoded in this entry alone carry its own stamp.
  uint64_t stamp = NextHotStamp();
  memo->leafCalls.clear();
  HotSets hot;
  hot.Take();
  const int firstLine = in.line;
  const int firstCount = CommandsThisFrame;
  int line = firstLine;
  int count = firstCount;
  for (;;) {
    if (static_cast<uint32_t>(line) >= static_cast<uint32_t>(size)) {
      line -= 1;  // the dispatch loop ends the list
      break;
    }
    const int performed = line;
    HotLine& h = lines[line];
    if (h.stamp != stamp && h.stamp != memo->keepStamp) {
      DecodeHotLine(h, commands[line], hot);
      if (h.kind == kHotLeave) DecodePlainLine(h, list, line);
      if (h.kind == kHotLeafCall) DecodeLeafLine(h, in, commands[line], *memo);
      h.stamp = KeptBetweenEntries(h, *memo) ? memo->keepStamp : stamp;
    }
    bool holds = false;
    switch (h.kind) {
      case 0: *h.target = WrapAdd(*h.left, *h.right); break;
      case 1: *h.target = WrapSub(*h.left, *h.right); break;
      case 2: *h.target = WrapMul(*h.left, *h.right); break;
      case 5: *h.target = *h.left & *h.right; break;
      case 7: *h.target = *h.left | *h.right; break;
      case 8: *h.target = *h.left ^ *h.right; break;
      case 9: *h.target = Shift(*h.left, *h.right); break;
      case 10: *h.target = WrapAdd(*h.target, WrapAdd(*h.left, *h.right)); break;
      case 11: *h.target = WrapAdd(*h.target, WrapSub(*h.left, *h.right)); break;
      case 12: *h.target = WrapAdd(*h.target, WrapMul(*h.left, *h.right)); break;
      case 20: *h.target = WrapSub(*h.target, WrapAdd(*h.left, *h.right)); break;
      case 21: *h.target = WrapSub(*h.target, WrapSub(*h.left, *h.right)); break;
      case 22: *h.target = WrapSub(*h.target, WrapMul(*h.left, *h.right)); break;
      case 30: *h.target = WrapMul(*h.target, WrapAdd(*h.left, *h.right)); break;
      case 31: *h.target = WrapMul(*h.target, WrapSub(*h.left, *h.right)); break;
      case 32: *h.target = WrapMul(*h.target, WrapMul(*h.left, *h.right)); break;
      case 40: *h.target = WrapDiv(*h.target, WrapAdd(*h.left, *h.right)); break;
      case 41: *h.target = WrapDiv(*h.target, WrapSub(*h.left, *h.right)); break;
      case kHotConditionFirst + 0: holds = *h.left > *h.right; goto condition;
      case kHotConditionFirst + 1: holds = *h.left >= *h.right; goto condition;
      case kHotConditionFirst + 2: holds = *h.left == *h.right; goto condition;
      case kHotConditionFirst + 3: holds = *h.left <= *h.right; goto condition;
      case kHotConditionFirst + 4: holds = *h.left < *h.right; goto condition;
      case kHotConditionFirst + 5: holds = *h.left != *h.right; goto condition;
      case kHotConditionFirst + 6:
        holds = NumberConditionHolds(6, *h.left, *h.right);
      condition:
        in.branchResults[static_cast<size_t>(h.indent % kBranchLevels)] = kNoBranchResult;
        line = holds ? h.next : h.other;
        break;
      case kHotLoopEnd: {
        std::vector<int32_t>& counters = in.loopCounters;
        if (!counters.empty() && counters.back() > 0) {
          counters.back() -= 1;
          count += RepeatPureBody(lines, stamp, memo->keepStamp, h.next, line, counters.back(), count);
          line = h.next;
        } else {
          PopLoop(in);
        }
        break;
      }
      case kHotJump: line = h.next; break;
      case kHotBreak:
        line = h.next;
        PopLoop(in);
        break;
      case kHotContinue: {
        std::vector<int32_t>& counters = in.loopCounters;
        if (!counters.empty() && counters.back() > 0) {
          counters.back() -= 1;
          line = h.next;
        } else {
          line = h.other;
          PopLoop(in);
        }
        break;
      }
      case kHotElse: {
        int32_t& result = in.branchResults[static_cast<size_t>(h.indent % kBranchLevels)];
        if (result == h.leftLiteral) result = kNoBranchResult;
        else line = h.other;
        break;
      }
      case kHotDatabase:
        // One integer written or read, nothing grown or reported: the decoded lines hold.
        if (PerformDatabaseCellForm(commands[line]) == CellFormOutcome::kDone) break;
        goto slow;
      case kHotXyCell:
        // A cell inside the limits written or read: XY arrays hold no variable cells, and
        // the form takes no array out of the store, so the decoded lines hold.
        FindArrayInThisEntry(h, stamp);
        if (PerformHotXyCell(h.xy)) break;
        goto slow;
      case kHotSlow:
      slow: {
        const EventCommand& c = commands[line];
        const int32_t code = c.args[0];
        in.line = line;
        in.currentCommand = &c;
        ProcessingLine = line;
        CommandsThisFrame = count;
        ExecuteFastForm(in);
        line = in.line;
        // Database and XY-array forms may report or fall back to their general commands:
        // the dispatch loop takes over after them, with its checks.
        if (IsFastDataCode(code)) {
          ++count;
          goto done;
        }
        // A general command may have grown or moved the store: the lines of this entry are
        // decoded afresh, the kept ones too unless their memo still holds.
        stamp = NextHotStamp();
        hot.Take();
        memo = &MemoFor(in, list);
        memo->leafCalls.clear();
        lines = memo->lines.data();
        break;
      }
      case kHotPlainVariable: PerformPlainVariable(h.plain); break;
      case kHotPlainLoopEnd: {
        std::vector<int32_t>& counters = in.loopCounters;
        if (counters.empty() || counters.back() <= 0 || h.next < 0) {
          PopLoop(in);
        } else {
          counters.back() -= 1;
          count += RepeatPureBody(lines, stamp, memo->keepStamp, h.next, line, counters.back(), count);
          line = h.next;
        }
        break;
      }
      case kHotNothing: break;
      case kHotPrecomputedVariable: PerformPrecomputedVariable(h); break;
      case kHotPlainCondition:
        in.branchResults[static_cast<size_t>(h.indent % kBranchLevels)] = PerformPlainCondition(h.condition);
        break;
      case kHotPlainBranchEnd: in.branchResults[static_cast<size_t>(h.indent % kBranchLevels)] = kNoBranchResult; break;
      case kHotStringSet:
        if (RunLoopStepsOn(in) && PerformStringSetForm(h.stringSet)) break;
        line -= 1;  // the general command runs it
        goto done;
      case kHotPlainDatabase:
        if (PerformDatabaseCellForm(h.database) == CellFormOutcome::kDone) {
          LiveVariables.mapOverride = -1;  // as the general command's reads use it up
          break;
        }
        line -= 1;
        goto done;
      case kHotPlainXyCell:
        FindArrayInThisEntry(h, stamp);
        if (PerformHotXyCell(h.xy)) {
          LiveVariables.mapOverride = -1;
          break;
        }
        line -= 1;
        goto done;
      case kHotLeafCall: {
        const int after = RunLoopStepsOn(in) ? PerformLeafCall(in, memo->leafCalls[h.leafCall], count) : -1;
        if (after < 0) {
          line -= 1;  // the dispatch loop calls
          goto done;
        }
        count = after - 1;  // the step below counts the caller's move to its next line
        break;
      }
      default:  // kHotLeave
        line -= 1;
        goto done;
    }
    if (++count >= kFrameCommandLimit) {
      // The frame ends on this command: as in the dispatch loop, the place stays on it
      // wherever it jumped to.
      in.line = line;
      in.currentCommand = &commands[performed];
      ProcessingLine = performed;
      CommandsThisFrame = count;
      return true;
    }
    line += 1;
  }
done:
  if (count == firstCount) {
    // Nothing performed: the dispatch loop runs the first line itself.
    in.line = firstLine;
    return false;
  }
  in.line = line;
  if (line >= 0 && line < size) in.currentCommand = &commands[line];
  ProcessingLine = line;
  CommandsThisFrame = count;
  return true;
}

void UseDecodedGeneralForms(bool on) { DecodedGeneralForms() = on; }

void ForgetKeptDecodings() { CommandListEdits() += 1; }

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

void RegisterFastForms() {
  RegisterCommandHandler(kSkipRun, ExecuteFastForm);
  for (int32_t code = kFastConditionFirst; code <= kFastConditionFirst + 6; ++code)
    RegisterCommandHandler(code, ExecuteFastForm);
  RegisterCommandHandler(kFastLoopBreak, ExecuteFastForm);
  RegisterCommandHandler(kFastLoopContinue, ExecuteFastForm);
  RegisterCommandHandler(kFastLoopSkip, ExecuteFastForm);
  for (int32_t code = kFastVariableFirst; code <= kFastVariableLast; ++code) RegisterCommandHandler(code, ExecuteFastForm);
  RegisterCommandHandler(kFastDatabaseWrite, ExecuteFastForm);
  RegisterCommandHandler(kFastDatabaseRead, ExecuteFastForm);
  for (int32_t code = kFastXyFirst; code <= kFastXyLast; ++code)
    if (IsFastXyCode(code)) RegisterCommandHandler(code, ExecuteFastForm);
  RegisterCommandHandler(kFastElse, ExecuteFastForm);
  RegisterCommandHandler(kFastEndlessLoopEnd, ExecuteFastForm);
  RegisterCommandHandler(kFastCountedLoopEnd, ExecuteFastForm);
}
