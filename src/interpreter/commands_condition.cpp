// The condition commands: on numbers (111) and on texts (112). Each stores the number of
// the first condition that holds (0 for none) as the branch result of its indent; the
// case markers below enter the matching case. A condition on numbers that the speed-up
// pass precomputed jumps straight to its case.
#include <string>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/string_helpers.h"
#include "foundation/text_codes.h"
#include "foundation/text_encoding.h"
#include "gamedata/processing_location.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/commands_condition.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/regex_match.h"
#include "interpreter/speedup.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

namespace {

// A read with its encoded codes written back; a text without any stays where it lies.
StringRead Decoded(StringRead read) {
  // Scanning for the escape byte first means a text with no encoded code goes back as the same
  // read; only a text holding one is taken out of its read and decoded.
  if (read.Text().find(static_cast<char>(TextCode::kEscapeByte)) == std::string::npos) return read;
  return DecodeTextCodes(std::move(read).Take());
}

// The speed-up pass's layout is used here: jumpTargets[1] is the condition count, [2..5] the
// operators, [6..9] the line of each condition's case and [10] the line taken when none holds,
// while operands hold one left/right pair per condition.
void RunPrecomputed(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  const std::vector<int32_t>& jt = c.jumpTargets;
  // No case number is stored, because control moves straight to the case line rather than through
  // the case markers.
  in.BranchResult() = kNoBranchResult;
  const int count = jt[1];
  for (int i = 0; i < count; ++i) {
    const int32_t left = ReadOperand(c.operands[2 * static_cast<size_t>(i)]);
    const int32_t right = ReadOperand(c.operands[2 * static_cast<size_t>(i) + 1]);
    // For example, with count 2, if the first pair fails and the second holds, line becomes jt[7].
    if (NumberConditionHolds(jt[2 + static_cast<size_t>(i)], left, right)) {
      in.line = jt[6 + static_cast<size_t>(i)];
      return;
    }
  }
  in.line = jt[10];
}

bool CommandConditionNumber(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  // The guard keeps every index RunPrecomputed uses in range: at least 11 targets cover [0..10], a
  // count of 0 to 4 keeps [2+i] and [6+i] within 2..9, and 2*count operands cover every pair. A
  // command without the marker 1 in [0] takes the general path below.
  if (c.jumpTargets.size() >= 11 && c.jumpTargets[0] == 1 && c.jumpTargets[1] >= 0 && c.jumpTargets[1] <= 4 &&
      c.operands.size() >= 2 * static_cast<size_t>(c.jumpTargets[1])) {
    RunPrecomputed(in);
    return true;
  }
  // The general form uses three arguments per condition, starting at 2: the left variable code,
  // the right code or literal, and flags whose low nibble is the operator and whose bit 0x10 makes
  // the right a literal. For example, condition i = 1 reads args 5, 6 and 7.
  const int count = in.Arg(1) & 0xF;
  int32_t result = 0;
  for (int i = 0; i < count; ++i) {
    const size_t at = 2 + 3 * static_cast<size_t>(i);
    const int32_t flags = in.Arg(at + 2);
    const int32_t left = in.GetVariable(in.Arg(at));
    const int32_t right = (flags & 0x10) ? in.Arg(at + 1) : in.GetVariable(in.Arg(at + 1));
    if (NumberConditionHolds(flags & 0xF, left, right)) {
      // The result is 1-based so that 0 can mean no condition held; the loop stops at the first
      // match.
      result = i + 1;
      break;
    }
  }
  in.BranchResult() = result;
  return true;
}

// The operators are 0 equal, 1 unequal, 2 contains, 3 starts with, 4 does not contain, 5 ends with
// and 6 whole-text regex; searches skip escape sequences in left.
bool TextConditionHolds(Game_EventInterpreter& in, int op, const std::string& left, const std::string& right) {
  switch (op) {
    case 0: return left == right;
    case 1: return left != right;
    case 2: return FindSkippingEscapes(left, 0, right) != std::string::npos;
    case 3: return FindSkippingEscapes(left, 0, right) == 0;
    case 4: return FindSkippingEscapes(left, 0, right) == std::string::npos;
    case 5:
      // This check keeps the size_t subtraction below from wrapping when right is longer than
      // left.
      if (right.size() > left.size()) return false;
      // Ends-with holds when a search starting at the last right.size() bytes finds right exactly
      // there: for left "abcde" and right "de", the start is 3 and the match is at 3.
      return FindSkippingEscapes(left, left.size() - right.size(), right) == left.size() - right.size();
    case 6: {
      // Both sides are decoded and widened before matching, so the pattern sees the same
      // characters as the text.
      const std::wstring pattern = Utf8ToWstringSafe(DecodeTextCodes(right));
      const std::wstring text = Utf8ToWstringSafe(DecodeTextCodes(left));
      const RegexResult r = MatchWholeText(pattern, text);
      if (r.outcome == RegexOutcome::kMatch) return true;
      // A bad pattern and a match that hits its limit are both reported, and both count as the
      // condition failing.
      if (r.outcome == RegexOutcome::kBadPattern) {
        ReportError(true, GetMessageText(L"【条件(文字列)】[エラー] 不正な正規表現です。"), right + "\n => " + r.error,
                    FormatProcessingLocation(false));
      } else if (r.outcome == RegexOutcome::kLimit) {
        ReportError(true, GetMessageText(L"【条件(文字列)】[エラー] 正規表現の照合が上限に達しました。"),
                    right + "\n => " + r.error, FormatProcessingLocation(false));
      }
      (void)in;
      return false;
    }
    default: return false;
  }
}

bool CommandConditionString(Game_EventInterpreter& in) {
  // Each condition packs one word at arg 2+i: the low 24 bits are the left string code, a nonzero
  // bits 24–27 mean the right is a variable whose code sits at arg 2+count+i, and bits 28–31 are
  // the operator. For example, with count 2, condition 1 uses arg 3 and, if variable, arg 5.
  const int count = in.Arg(1) & 0xF;
  int32_t result = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t word = static_cast<uint32_t>(in.Arg(2 + static_cast<size_t>(i)));
    const int32_t leftCode = static_cast<int32_t>(word & 0xFFFFFF);
    const bool rightIsVariable = ((word >> 24) & 0xF) != 0;
    const int op = int((word >> 28) & 0xF);
    // Both sides are read where they lie; only a side that expanding or decoding changes
    // is copied.
    StringRead left = in.GetString(leftCode);
    StringRead right = rightIsVariable ? in.GetString(in.Arg(2 + static_cast<size_t>(count + i)))
                                       : StringRead(in.StringArg(static_cast<size_t>(i)));
    // For a regex only the "<<" bracketed codes are expanded, so other text codes in the pattern
    // stay as written; for other operators the full text-code expansion runs when the right may
    // hold any.
    if (op == 6) {
      if (right.Text().find("<<") != std::string::npos)
        right = ExpandBracketedCodes(right.Text(), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
    } else if (MayHoldTextCodes(right.Text())) {
      right = ExpandTextCodes(std::move(right).Take(), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
    }
    // With the postpone-mode system variable at 1 or more, both sides still carry encoded codes
    // and are decoded here so the comparison sees plain text.
    if (LiveVariables.GetSystemVariable(kStringPostponeModeVariable) >= 1) {
      left = Decoded(std::move(left));
      right = Decoded(std::move(right));
    }
    if (TextConditionHolds(in, op, left.Text(), right.Text())) {
      result = i + 1;
      break;
    }
  }
  in.BranchResult() = result;
  return true;
}

}  // namespace

namespace {

// A normal variable's cell, or null for any other code or a cell the store does not hold.
const int32_t* NormalCell(int32_t code) {
  // The unsigned subtraction accepts only codes 2000000 to 2999999 in one test: 1999999 wraps to a
  // huge value and 3000000 gives exactly 1000000, so both are refused.
  if (static_cast<uint32_t>(code) - 2000000u >= 1000000u) return nullptr;
  return ResolveCell(code);
}

}  // namespace

bool DecodePlainCondition(const EventCommand& c, PlainCondition& out) {
  const IntList& args = c.args;
  // Test play and commands too short to hold a count are never given the plain form.
  if (TestPlayFlag != 0 || args.size() < 2) return false;
  const int count = args[1] & 0xF;
  // More conditions than the struct holds, or fewer arguments than three per condition, refuse the
  // plain form; `out` may already be partly written when false comes back.
  if (count > PlainCondition::kMaxConditions || args.size() < 2 + 3 * static_cast<size_t>(count)) return false;
  out.count = count;
  for (int i = 0; i < count; ++i) {
    const size_t at = 2 + 3 * static_cast<size_t>(i);
    const int32_t flags = args[at + 2];
    out.ops[i] = static_cast<uint8_t>(flags & 0xF);
    out.left[i] = NormalCell(args[at]);
    if (!out.left[i]) return false;
    const int32_t right = args[at + 1];
    // A literal is copied into out.rightLiteral and pointed to, so PerformPlainCondition reads
    // both sides through pointers in one way whatever their source.
    if ((flags & 0x10) || right < variable_id::kLiteralBound) {
      out.rightLiteral[i] = right;
      out.right[i] = &out.rightLiteral[i];
    } else {
      out.right[i] = NormalCell(right);
      if (!out.right[i]) return false;
    }
  }
  return true;
}

int32_t PerformPlainCondition(const PlainCondition& c) {
  // An empty condition returns before the override is reset.
  if (c.count == 0) return 0;
  int32_t result = 0;
  for (int i = 0; i < c.count; ++i) {
    if (NumberConditionHolds(c.ops[i], *c.left[i], *c.right[i])) {
      result = i + 1;
      break;
    }
  }
  // The override is reset once, after the loop, whichever condition ended it.
  LiveVariables.mapOverride = -1;
  return result;
}

void RegisterConditionCommands() {
  RegisterCommandHandler(111, CommandConditionNumber);
  RegisterCommandHandler(112, CommandConditionString);
}
