// A command line as the hot loop performs it (interpreter/hot_loop.cpp): decoded once per
// decoding into one kind to switch on, its cells as pointers, its literals in the line
// itself and its jump lines. The decoders follow the rules of the forms they stand for:
// the speed-up pass's forms (interpreter/fast_forms.cpp) and the general commands' handlers.
#pragma once

#include <cstdint>
#include <vector>

#include "gamedata/records.h"
#include "gamedata/variables.h"
#include "interpreter/commands_condition.h"
#include "interpreter/commands_variable.h"
#include "interpreter/database_cells.h"
#include "interpreter/fast_data_forms.h"
#include "interpreter/flow_steps.h"
#include "interpreter/speedup.h"
#include "interpreter/string_set_form.h"
#include "interpreter/variable_math.h"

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
  kHotLeafCall,             // 210 of a common event that only computes (leaf_call.h); else as kHotCall
  kHotCall,                 // 210 performed with the callee's frame (call_in_place.h)
  kHotWaitNone,             // 180 of 0 frames: the run loop's pass alone; else as kHotLeave
  kHotLoopStart,            // 179 of a number of rounds (leftLiteral) from 1; else as kHotLeave
  kHotLeave,                // no decoded form: the dispatch loop runs it
};

inline bool IsArithmeticKind(uint8_t kind) { return kind < kHotConditionFirst; }
// The seven one-comparison conditions.
inline bool IsConditionKind(uint8_t kind) { return static_cast<uint8_t>(kind - kHotConditionFirst) <= 6u; }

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
};

// Three operand places: the target, and each operand a cell or a literal held in the
// record itself (so a record is decoded where it is used and never copied after).
struct HotCells {
  int32_t* target = nullptr;
  const int32_t* left = nullptr;
  const int32_t* right = nullptr;
  int32_t leftLiteral = 0;
  int32_t rightLiteral = 0;
};

// An arithmetic form (code - 210000 in `form`) with its operands' places: false when the
// command is none or a cell no longer resolves (its handler then runs the general command).
bool DecodeArithmeticForm(const EventCommand& c, const HotSets& hot, uint32_t& form, HotCells& cells);
// Performs a decoded arithmetic form: the one rule of each form, variable_math.h's.
inline void PerformArithmeticForm(uint32_t form, const HotCells& cells) {
  variable_math::ArithmeticFormValue(static_cast<int>(form), *cells.target, *cells.left, *cells.right, *cells.target);
}

struct HotLine {
  uint64_t stamp = 0;  // the decoding the line belongs to; any other is stale
  uint8_t kind = kHotLeave;
  uint8_t indent = 0;
  int32_t next = 0;   // the jump line; a condition's line when it holds
  int32_t other = 0;  // a condition's line when it fails; a continue's line past the loop
  HotCells cells;            // an arithmetic form's, a comparison's, a precomputed command's places
  PlainVariable plain;       // a plain variable command's cells
  HotXyCell xy;              // an XY-array cell form's places and array
  uint64_t arrayEntry = 0;   // the entry whose stamp xy.array was found under
  PlainCondition condition;  // a plain condition's cells
  StringSetForm stringSet;   // a string set's parsed text
  DatabaseCellForm database; // a database command's cell form
  uint32_t leafCall = 0;     // a leaf call's place in its memo's leafCalls
};

// The branch steps of a decoded line, taken alike by the hot loop and a leaf call's callee
// (interpreter/leaf_call.h) on the branch results of the list's run. A step that moves
// answers the line the run goes on after: the run then steps one line on.

// The result slot of the line's indent.
inline int32_t& BranchSlot(const HotLine& h, BranchResults& results) {
  return results[static_cast<size_t>(h.indent % kBranchLevels)];
}
// A one-comparison condition (kHotConditionFirst to + 6): the slot cleared, on to the line
// of its outcome.
inline int ComparisonStep(const HotLine& h, BranchResults& results) {
  BranchSlot(h, results) = kNoBranchResult;
  return NumberConditionHolds(h.kind - kHotConditionFirst, *h.cells.left, *h.cells.right) ? h.next : h.other;
}
// A case marker (kHotElse) at `line`: into its case when the slot names it, else past it.
inline int CaseMarkerStep(const HotLine& h, BranchResults& results, int line) {
  return EntersCase(BranchSlot(h, results), h.cells.leftLiteral) ? line : h.other;
}

// The cell steps of a decoded line that may find their cell out of reach: true when
// performed in place, false with nothing done (the general command then takes the line).
// A database form of the pass (kHotDatabase), `command` being its line.
inline bool FastDatabaseStep(const EventCommand& command) {
  return PerformDatabaseCellForm(command) == CellFormOutcome::kDone;
}
// A database command decoded whole (kHotPlainDatabase).
inline bool PlainDatabaseStep(const HotLine& h) {
  if (PerformDatabaseCellForm(h.database) != CellFormOutcome::kDone) return false;
  LiveVariables.mapOverride = -1;  // as the general command's reads use it up
  return true;
}
// An XY-array command decoded whole (kHotPlainXyCell).
inline bool PlainXyCellStep(HotLine& h) {
  if (!PerformHotXyCell(h.xy)) return false;
  LiveVariables.mapOverride = -1;
  return true;
}

// The line of a form the speed-up pass wrote (kHotLeave for a general command).
void DecodeHotLine(HotLine& h, const EventCommand& c, const HotSets& hot);
// The general forms with a decoded one, as their handlers perform them (kHotLeave for the
// others, and for all of them while the decoded general forms are off). `line` is the
// command's own line of `list`.
void DecodePlainLine(HotLine& h, const EventCommandList& list, int line);
// Off, every general command runs through its handler (UseDecodedGeneralForms).
bool DecodedGeneralFormsOn();
