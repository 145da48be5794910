// The hot loop's decoders: a command line into a HotLine (interpreter/hot_line.h).
#include "interpreter/hot_line.h"

#include "foundation/game_files.h"
#include "gamedata/variable_id.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/fast_form_codes.h"

namespace {

using variable_id::kLiteralBound;

bool& DecodedGeneralForms() {
  static bool on = true;
  return on;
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
  HotCells& cells = h.cells;
  cells.target = hot.Cell(ops[0]);
  if (!cells.target || !HotOperand(hot, ops[1], cells.leftLiteral, cells.left)) return;
  if (jt[0] == 2) {
    cells.rightLiteral = 0;
    cells.right = &cells.rightLiteral;
  } else if (!HotOperand(hot, ops[2], cells.rightLiteral, cells.right)) {
    return;
  }
  h.next = jt[1];
  h.other = jt[2];
  h.kind = kHotPrecomputedVariable;
}

}  // namespace

bool DecodedGeneralFormsOn() { return DecodedGeneralForms(); }
void UseDecodedGeneralForms(bool on) { DecodedGeneralForms() = on; }

bool DecodeArithmeticForm(const EventCommand& c, const HotSets& hot, uint32_t& form, HotCells& cells) {
  if (c.args.empty()) return false;
  form = static_cast<uint32_t>(c.args[0] - kFastVariableFirst);
  const IntList& ops = c.operands;
  if (!variable_math::IsArithmeticForm(form) || ops.size() < 3) return false;
  cells.target = hot.Cell(ops[0]);
  return cells.target && HotOperand(hot, ops[1], cells.leftLiteral, cells.left) &&
         HotOperand(hot, ops[2], cells.rightLiteral, cells.right);
}

void DecodeHotLine(HotLine& h, const EventCommand& c, const HotSets& hot) {
  h.kind = kHotLeave;
  h.cells = HotCells{};
  if (c.args.empty()) return;
  const int32_t code = c.args[0];
  const IntList& jt = c.jumpTargets;
  const IntList& ops = c.operands;
  h.indent = c.indent;
  uint32_t form = 0;
  if (DecodeArithmeticForm(c, hot, form, h.cells)) {
    h.kind = static_cast<uint8_t>(form);
    return;
  }
  const uint32_t op = static_cast<uint32_t>(code - kFastConditionFirst);
  if (op <= 6u && jt.size() >= 11 && ops.size() >= 2) {
    HotConditionOperand(hot, ops[0], h.cells.leftLiteral, h.cells.left);
    HotConditionOperand(hot, ops[1], h.cells.rightLiteral, h.cells.right);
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
    h.cells.leftLiteral = c.args.size() > 1 ? c.args[1] : 0;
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
    h.cells.leftLiteral = c.args.size() > 1 ? c.args[1] : 0;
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
    h.kind = kHotLeafCall;  // decoded by the hot loop, which knows the caller
  } else if (code == 180 && c.args.size() > 1 && c.args[1] == 0) {
    h.kind = kHotWaitNone;
  } else if (code == 179 && c.args.size() > 1 && c.args[1] >= 1 && c.args[1] < variable_id::kLiteralBound) {
    h.cells.leftLiteral = c.args[1];
    h.kind = kHotLoopStart;
  } else if (code >= 0 && code < 103000) {
    const CommandKind kind = FindCommandRow(code).kind;
    if (kind == CommandKind::kNoOperation || kind == CommandKind::kNoHandler) h.kind = kHotNothing;
  }
}
