// The variable command (121): target (op)= A (calc) B, over a run of targets, with
// indirect operands, real-number arithmetic, a database-cell target and, for a string
// target, the joining of texts.
#include <cstdlib>
#include <string>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "gamedata/database.h"
#include "gamedata/processing_location.h"
#include "gamedata/random.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/commands_variable.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"
#include "interpreter/variable_math.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "sound_input/download_state.h"
#include "text/text_expand.h"

namespace {

using namespace variable_math;

// A target code equal to this takes its cell from arguments 5 to 7 instead of argument 1, and
// DatabaseCellCode builds the cell id on the same base.
constexpr int32_t kDatabaseCellTarget = 1100000000;
// Flag bits of argument 4. Bits 8 to 11 hold the assignment operator and bits 12 to 15 the
// calculation, and those are read apart from these masks. With kLimitSmall the stored result is
// clamped to -999999..999999, and with kRange argument 5 counts further consecutive targets.
constexpr uint32_t kLimitSmall = 0x1;
constexpr uint32_t kReal = 0x2;
constexpr uint32_t kLiteralA = 0x4;
constexpr uint32_t kLiteralB = 0x8;
constexpr uint32_t kIndirectTarget = 0x10;
constexpr uint32_t kIndirectA = 0x20;
constexpr uint32_t kIndirectB = 0x40;
constexpr uint32_t kRange = 0x10000;
const std::string kErrorText = "<<ERROR>>";

// Every report from this command carries the current processing location from
// FormatProcessingLocation.
void Report(const std::string& message, const std::string& detail = "") {
  ReportError(true, message, detail, FormatProcessingLocation(false));
}

// An operand: the literal itself, a numeric variable's value, or the leading number of a
// string variable's text.
int32_t ReadValue(Game_EventInterpreter& in, int32_t code) {
  if (IsNumericVariableId(code)) return in.GetVariable(code);
  // atoi takes only a leading decimal number, so a text of "12abc" gives 12 and a text with no
  // leading number gives 0.
  return static_cast<int32_t>(std::atoi(in.GetString(code).c_str()));
}

// Targets past the first of a range stop at one that no table of the store holds.
bool AddressesNothing(int32_t code) {
  // Variable sets check both the set and the index, while common-self variables check only the
  // set. For the three databases the index splits as type = index / 1000000 and field = index %
  // 100, so 2000305 gives type 2 and field 5. Any other kind counts as naming nothing.
  const VariableAddress at = DecodeVariableId(code);
  const Database* db = nullptr;
  switch (at.kind) {
    case VariableKind::kVariableSet: {
      const size_t s = static_cast<size_t>(at.set);
      return s >= LiveVariables.variableSets.size() ||
             static_cast<size_t>(at.index) >= LiveVariables.variableSets[s].size();
    }
    case VariableKind::kCommonSelf:
      return static_cast<size_t>(at.set) >= LiveVariables.commonSelfVariables.size();
    case VariableKind::kUserDatabase: db = &UserDatabase; break;
    case VariableKind::kVariableDatabase: db = &VariableDatabase; break;
    case VariableKind::kSystemDatabase: db = &SystemDatabase; break;
    default: return true;
  }
  const int type = at.index / 1000000;
  return type >= db->TypeCount() || at.index % 100 >= db->FieldCount(type);
}

int32_t DatabaseOperand(Game_EventInterpreter& in, int32_t code) {
  // Codes below 1000000 are literal numbers, and larger ones are read as variables.
  return code < 1000000 ? code : in.GetVariable(code);
}

// The database-cell target's id; false when the numbers leave the variable database.
bool DatabaseCellCode(Game_EventInterpreter& in, int32_t& code) {
  // For example, literal type 2, data 3 and field 4 give 1100000000 + 2000000 + 300 + 4 =
  // 1102000304. The sum is taken in 64 bits, so large variable values fail the range check instead
  // of overflowing.
  const int64_t type = DatabaseOperand(in, in.Arg(5));
  const int64_t data = DatabaseOperand(in, in.Arg(6));
  const int64_t field = DatabaseOperand(in, in.Arg(7));
  const int64_t id = kDatabaseCellTarget + type * 1000000 + data * 100 + field;
  if (id < INT32_MIN || id > INT32_MAX) return false;
  code = static_cast<int32_t>(id);
  return true;
}

void StringOperation(Game_EventInterpreter& in, int32_t target, uint32_t flags) {
  // Assignment 1 appends to the target's present text. Any other assignment replaces it, so text
  // starts empty.
  const int assign = int((flags >> 8) & 0xF);
  const int calc = int((flags >> 12) & 0xF);
  std::string text = assign == 1 ? in.GetString(target).Take() : std::string();
  int32_t a = in.Arg(2);
  int32_t b = in.Arg(3);
  // An indirect operand is a code held in a variable, and the code read replaces the operand
  // before its text is fetched.
  if (flags & kIndirectA) a = in.GetVariable(a);
  if (flags & kIndirectB) b = in.GetVariable(b);
  std::string joined;
  if (a != 0) {
    // A string target accepts text only from A. A numeric variable or a literal A reports the
    // error and leaves the target unchanged.
    if (IsNumericVariableId(a) || (flags & kLiteralA)) {
      Report(GetMessageText(L"エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"),
             GetMessageText(L"格納したい場合は、「右辺の左」にだけ、数値を格納して下さい"));
      return;
    }
    StringRead left = in.GetString(a);
    // A's text alone, set over an empty start, comes through unchanged when its expansion
    // has nothing to act on: it is read where it lies and copied once, into the target.
    const bool readsB = calc == 0 && b != 0;
    if (text.empty() && !readsB && left.IsStored() && left != kErrorText && !StoredTextMayHoldCodes(left.Text())) {
      SetStringToStored(in, target, std::move(left));
      return;
    }
    // An A that reads as the error marker adds nothing to the joined text.
    if (left != kErrorText) joined = std::move(left).Take();
  }
  // B is joined only under calculation 0. A code of 0 for A or B means that side is absent.
  if (calc == 0 && b != 0) {
    const StringRead right = in.GetString(b);
    if (right != kErrorText) joined += right.Text();
  }
  // The text codes of A and B are expanded together after joining, and the result then replaces or
  // extends the target's text.
  std::string expanded = ExpandTextCodes(std::move(joined), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
  if (text.empty()) text = std::move(expanded);
  else text += expanded;
  in.SetString(target, std::move(text));
}

}  // namespace

void SetStringToStored(Game_EventInterpreter& in, int32_t code, StringRead&& read) {
  // Only the kind decoded from code decides the form. The read is consumed by Take only on the
  // second branch.
  if (DecodeVariableId(code).kind == VariableKind::kString) in.SetString(code, read.Text());
  else in.SetString(code, std::move(read).Take());
}

int32_t VariableArithmetic(int calc, int32_t a, int32_t& b, bool wrap) {
  switch (calc) {
    // Without wrap the sum is formed in 64 bits before Limit, so 2000000000 + 2000000000 cannot
    // overflow before it is limited.
    case 0: return wrap ? WrapAdd(a, b) : Limit(int64_t{a} + b);
    case 1: return wrap ? WrapSub(a, b) : Limit(int64_t{a} - b);
    case 2: return wrap ? WrapMul(a, b) : Limit(int64_t{a} * b);
    case 3:
      // b changes through the reference, so the caller sees the divisor that was actually used.
      if (b == 0) b = 1;
      return wrap ? WrapDiv(a, b) : Limit(int64_t{a} / b);
    case 4:
      if (b == 0) b = 1;
      return WrapMod(a, b);
    case 5: return a & b;
    case 6: {
      // This gives a random value in the closed range between a and b, in either order. For a = 7
      // and b = 3: low is 3, difference 4, span 5, and the result is 3 + r % 5, that is 3..7. The
      // unsigned difference stays exact even when a and b lie far apart.
      const uint32_t low = static_cast<uint32_t>(a < b ? a : b);
      const uint32_t difference = a < b ? static_cast<uint32_t>(b) - static_cast<uint32_t>(a)
                                        : static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
      const uint32_t span = difference + 1u;  // 0 when the whole 32-bit range is asked
      const uint32_t r = Random(0);
      return static_cast<int32_t>(low + (span == 0 ? r : r % span));
    }
    case 7: return a | b;
    case 8: return a ^ b;
    case 9: return Shift(a, b);
    // Unknown calculation codes yield 0.
    default: return 0;
  }
}

bool VariableAssignment(int assign, int32_t t, int32_t r, int32_t a, int32_t b, bool wrap, int32_t& out) {
  switch (assign) {
    // t is the target's current value and r the calculated result. Cases 1 to 5 combine them, 6
    // and 7 keep the larger or smaller, 8 stores r's magnitude, and 9 to 12 take a function of r,
    // or of a and b for the angle.
    case 0: out = r; break;
    case 1: out = wrap ? WrapAdd(t, r) : Limit(int64_t{t} + r); break;
    case 2: out = wrap ? WrapSub(t, r) : Limit(int64_t{t} - r); break;
    case 3: out = wrap ? WrapMul(t, r) : Limit(int64_t{t} * r); break;
    // A divisor of 0 counts as 1, so t / 0 stores t.
    case 4: out = wrap ? WrapDiv(t, r == 0 ? 1 : r) : Limit(int64_t{t} / (r == 0 ? 1 : r)); break;
    case 5: out = WrapMod(t, r == 0 ? 1 : r); break;
    case 6: out = t > r ? t : r; break;
    case 7: out = t < r ? t : r; break;
    // The negation is done in 64 bits, so r = INT32_MIN does not overflow before Limit.
    case 8: out = Limit(r < 0 ? -int64_t{r} : int64_t{r}); break;
    case 9: out = Angle(a, b); break;
    case 10: out = Sine(r); break;
    case 11: out = Cosine(r); break;
    case 12: out = SquareRoot(r); break;
    // Assignment codes past 12 store nothing, and the caller then skips the write.
    default: return false;
  }
  return true;
}

namespace {

// The general form in real numbers (R a double).
bool RealResult(int calc, int assign, int32_t t, int32_t a, int32_t b, int32_t& out) {
  double r = 0;
  switch (calc) {
    case 0: r = double(a) + double(b); break;
    case 1: r = double(a) - double(b); break;
    // Products stay in integers and are limited before conversion. The other three operations keep
    // fractions, so 7 / 2 gives r = 3.5.
    case 2: r = double(Limit(int64_t{a} * b)); break;
    case 3: r = double(a) / double(b == 0 ? 1 : b); break;
    // Other calculations fall back to the integer rules without wrap, and VariableArithmetic may
    // turn a zero b into 1 here.
    default: r = double(VariableArithmetic(calc, a, b, false)); break;
  }
  // Division above leaves b untouched, so a zero divisor is set to 1 here for the angle
  // assignment, which reads b.
  if (calc == 3 && b == 0) b = 1;
  // whole is r limited to an integer. The modulo, max, min and absolute-value assignments use it,
  // while the others keep r's fraction, so t = 10 times the real 3.5 is formed as 35.
  const int32_t whole = LimitReal(r);
  switch (assign) {
    case 0: out = LimitReal(r); break;
    case 1: out = LimitReal(double(t) + r); break;
    case 2: out = LimitReal(double(t) - r); break;
    case 3: {
      const int32_t product = Limit(int64_t{t} * whole);
      // When the integer product already reaches the bound ±kLimit, that bound is stored directly.
      // Otherwise the real product is limited.
      out = (product == kLimit || product == -kLimit) ? product : LimitReal(double(t) * r);
      break;
    }
    case 4: out = LimitReal(double(t) / (r == 0 ? 1.0 : r)); break;
    case 5: out = WrapMod(t, whole == 0 ? 1 : whole); break;
    // Max and min compare the real r against t, but they store r's whole part.
    case 6: out = r > double(t) ? whole : t; break;
    case 7: out = r < double(t) ? whole : t; break;
    case 8: out = Limit(whole < 0 ? -int64_t{whole} : int64_t{whole}); break;
    case 9: out = Angle(a, b); break;
    case 10: out = Sine(r); break;
    case 11: out = Cosine(r); break;
    case 12: out = SquareRoot(r); break;
    default: return false;
  }
  return true;
}

// A normal variable's cell (the variable sets), or null for any other code or a cell the
// store does not hold.
int32_t* NormalVariableCell(int32_t code) {
  // The unsigned subtraction turns codes below 2000000 into huge numbers, so one comparison keeps
  // only 2000000..2999999. For example, 2300015 gives normal 300015, set 3 and index 15.
  const uint32_t normal = static_cast<uint32_t>(code) - 2000000u;
  if (normal >= 1000000u) return nullptr;
  const uint32_t s = normal / 100000u;
  const uint32_t n = normal - s * 100000u;
  auto& sets = LiveVariables.variableSets;
  if (s >= sets.size() || n >= sets[s].size()) return nullptr;
  return &sets[s][n];
}

bool RunPlainVariable(const Game_EventInterpreter& in) {
  PlainVariable v;
  // A command that does not decode as plain falls through to the general path.
  if (!DecodePlainVariable(*in.currentCommand, v)) return false;
  PerformPlainVariable(v);
  return true;
}

// Everything the plain path leaves: kept out of line so that the plain path pays
// nothing for it.
[[gnu::noinline]] bool RunGeneralVariable(Game_EventInterpreter& in) {
  const uint32_t flags = static_cast<uint32_t>(in.Arg(4));
  const int assign = int((flags >> 8) & 0xF);
  const int calc = int((flags >> 12) & 0xF);
  const int32_t x = in.Arg(1);
  const bool databaseTarget = x == kDatabaseCellTarget;
  int64_t count = 0;
  // A negative count means a single target. Offsets 0..count give count + 1 targets, so count 2
  // from code x touches x, x + 1 and x + 2.
  if (flags & kRange) count = in.Arg(5) < 0 ? 0 : in.Arg(5);
  for (int64_t offset = 0; offset <= count; ++offset) {
    int32_t base = 0;
    if (databaseTarget) {
      // A cell id outside 32 bits ends the command without writing.
      if (!DatabaseCellCode(in, base)) return true;
    } else {
      const int64_t id = int64_t{x} + offset;
      // Stepping past INT32_MAX ends the run.
      if (id > INT32_MAX) return true;
      base = static_cast<int32_t>(id);
      // A long run ends at the first target that names nothing: the store reports it once.
      if (offset > 0 && AddressesNothing(base)) {
        in.SetVariable(base, 0);
        return true;
      }
    }
    // With an indirect target, base's value is the code to work on.
    const int32_t targetCode = (flags & kIndirectTarget) ? in.GetVariable(base) : base;
    if (!IsNumericVariableId(targetCode)) {
      // A string target runs only when there is a single target. Inside a range it is skipped and
      // the run goes on.
      if (count != 0) continue;
      StringOperation(in, targetCode, flags);
      return true;
    }
    int32_t t = in.GetVariable(base);
    // Without its literal flag, an operand is a code read through ReadValue.
    int32_t a = (flags & kLiteralA) ? in.Arg(2) : ReadValue(in, in.Arg(2));
    int32_t b = (flags & kLiteralB) ? in.Arg(3) : ReadValue(in, in.Arg(3));
    if (flags & kIndirectA) {
      // An indirect operand code must be 1000000 or more. A smaller one reports and stops the
      // whole command, including any later targets of a range.
      if (a < 1000000) {
        Report(FormatMessageText(GetMessageText(L"変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d"), a));
        return true;
      }
      a = ReadValue(in, a);
    }
    if (flags & kIndirectB) {
      if (b < 1000000) {
        Report(FormatMessageText(GetMessageText(L"変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d"), b));
        return true;
      }
      b = ReadValue(in, b);
    }
    int32_t store = base;
    if (flags & kIndirectTarget) {
      // t already holds base's value, which is the code to store into. That code's own value then
      // becomes t.
      store = t;
      if (store < 1000000) {
        Report(FormatMessageText(GetMessageText(L"変数操作エラーD：999999以下の場所に格納しようとしました > %d"), store));
        return true;
      }
      t = in.GetVariable(store);
    }
    int32_t result = 0;
    bool stored = false;
    if (flags & kReal) {
      stored = RealResult(calc, assign, t, a, b, result);
    } else {
      const int32_t r = VariableArithmetic(calc, a, b, false);
      stored = VariableAssignment(assign, t, r, a, b, false, result);
    }
    // An assignment code that stores nothing leaves this target unchanged, and the run moves on.
    if (!stored) continue;
    // For example, 1500000 stores 999999 and -1500000 stores -999999.
    if (flags & kLimitSmall) result = result > 999999 ? 999999 : (result < -999999 ? -999999 : result);
    in.SetVariable(store, result);
  }
  return true;
}

bool CommandVariable(Game_EventInterpreter& in) {
  // Only the speed-up pass fills the jump list of a variable command.
  if (!in.currentCommand->jumpTargets.empty() && RunPrecomputedVariable(in)) return true;
  // The plain path is tried next, and anything it cannot decode goes to the general path.
  if (RunPlainVariable(in)) return true;
  return RunGeneralVariable(in);
}

}  // namespace

bool DecodePlainVariable(const EventCommand& c, PlainVariable& out) {
  const IntList& args = c.args;
  // Test play always takes the general path, as do commands with fewer than five arguments.
  if (args.size() < 5 || TestPlayFlag != 0) return false;
  const uint32_t flags = static_cast<uint32_t>(args[4]);
  // Only the operator nibbles and the two literal bits may be set. Any indirect, real, range or
  // small-limit flag sends the command to the general path.
  if ((flags & ~(0xFF00u | kLiteralA | kLiteralB)) != 0) return false;
  out.target = NormalVariableCell(args[1]);
  if (!out.target) return false;
  auto operand = [](int32_t code, bool literal, int32_t& literalSlot, const int32_t*& place) {
    // Codes below 1000000 count as literals even without the flag. The operand then points at the
    // copy stored in out.
    if (literal || code < 1000000) {
      literalSlot = code;
      place = &literalSlot;
      return true;
    }
    // Any other operand must be a normal variable cell that the store holds.
    place = NormalVariableCell(code);
    return place != nullptr;
  };
  if (!operand(args[2], flags & kLiteralA, out.literalA, out.a) ||
      !operand(args[3], flags & kLiteralB, out.literalB, out.b))
    return false;
  out.assign = static_cast<uint8_t>((flags >> 8) & 0xF);
  out.calc = static_cast<uint8_t>((flags >> 12) & 0xF);
  return true;
}

void PerformPlainVariable(const PlainVariable& v) {
  // Operands are read before the target is written, so a target that is also an operand
  // contributes its old value.
  const int32_t a = *v.a;
  int32_t b = *v.b;
  int32_t* const t = v.target;
  // Sums and differences, the bulk of it, inline; the rest through the shared rules.
  int32_t r = 0;
  if (v.calc == 0) r = Limit(int64_t{a} + b);
  else if (v.calc == 1) r = Limit(int64_t{a} - b);
  else r = VariableArithmetic(v.calc, a, b, false);
  if (v.assign == 0) {
    *t = r;
  } else if (v.assign == 1) {
    *t = Limit(int64_t{*t} + r);
  } else if (v.assign == 2) {
    *t = Limit(int64_t{*t} - r);
  } else {
    int32_t result = 0;
    // Other assignments go through VariableAssignment without wrap. A code that stores nothing
    // leaves the target alone.
    if (VariableAssignment(v.assign, *t, r, a, b, false, result)) *t = result;
  }
  // Every access of the general path uses up the map override of the store.
  LiveVariables.mapOverride = -1;
}

// Command code 121 is dispatched to CommandVariable.
void RegisterVariableCommands() { RegisterCommandHandler(121, CommandVariable); }
