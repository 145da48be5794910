// The common-event speed-up pass: it rewrites the command lists of the common events in
// place (jump lines for runs of empty commands, loops, branches and label jumps; names of
// database commands turned into numbers; resolved operands and fast codes for variable,
// condition, database and XY-array commands). docs/interpreter.md describes the forms.
//
// Operands of a rewritten command (`EventCommand::operands`) are handles, never pointers:
// a number below 1000000 is a literal, anything else the absolute id of an integer cell,
// resolved again each time it is used. A cell that the store grew, moved or replaced
// (a reload, a load, new database rows) is therefore always reached where it is now.
#pragma once

#include <cstdint>
#include <vector>

#include "gamedata/records.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"

struct Game_EventInterpreter;

// Rewrites every common event of GameCommonEvents. Safe to run again over lists it has
// already rewritten: every form that holds operands goes back to its editor code first.
// Run after the common events are read, after a ".common" import, after a reset, a
// reload of the game data and a loaded save.
void PrecompileCommonEvents();
// The same over one list; `commonEventIndex` resolves the relative common self variables.
// False when the list holds a value-watch debug text in test play (the list is then
// left as it was given).
bool PrecompileCommandList(EventCommandList& list, int commonEventIndex);
// The reload after a reset or a loaded save: the common events read again from the game
// data (an empty list first gets one event), their name and file indexes rebuilt (events a
// ".common" import appended are gone with the old list) and the pass run over them.
void ReloadCommonEvents();

// The handle of the integer cell a variable code names for common event
// `commonEventIndex` (its relative self variables made absolute); false when the code
// names no integer cell (literals, map-event self variables, texts, missing cells).
bool MakeCellHandle(int32_t code, int commonEventIndex, int32_t& handle);
// A literal (below 1000000) as itself, or the handle of a cell as above.
bool MakeOperandHandle(int32_t code, int commonEventIndex, int32_t& handle);

// The integer cell a handle names now, or null when it names none.
inline int32_t* ResolveCell(int32_t id) {
  const uint32_t normal = static_cast<uint32_t>(id) - 2000000u;  // the variable sets, inline
  if (normal < 1000000u) {
    const uint32_t s = normal / 100000u;
    const uint32_t n = normal - s * 100000u;
    auto& sets = LiveVariables.variableSets;
    if (s >= sets.size()) return nullptr;
    std::vector<int32_t>& set = sets[s];
    return n < set.size() ? set.data() + n : nullptr;
  }
  const uint32_t self = static_cast<uint32_t>(id) - uint32_t{variable_id::kCommonSelfFirst};  // common self variables, inline
  if (self < 1000000u) {
    const uint32_t c = self / 100u;
    const uint32_t n = self - c * 100u;
    if (n >= 5u && n <= 9u) return nullptr;  // the texts
    auto& rows = LiveVariables.commonSelfVariables;
    if (c >= rows.size()) return nullptr;
    std::vector<int32_t>& row = rows[c];
    return n < row.size() ? row.data() + n : nullptr;
  }
  return LiveVariables.IntPointer(id, 0);  // ids here are absolute
}
// A handle's value: the literal itself, or the cell's value; false when it names no cell.
inline bool ReadOperand(int32_t handle, int32_t& value) {
  if (handle < 1000000) {
    value = handle;
    return true;
  }
  const int32_t* cell = ResolveCell(handle);
  if (!cell) return false;
  value = *cell;
  return true;
}
// A handle's value: the literal itself, or the cell's value (0 when it names none).
inline int32_t ReadOperand(int32_t handle) {
  if (handle < 1000000) return handle;
  const int32_t* cell = ResolveCell(handle);
  return cell ? *cell : 0;
}

// The codes the pass writes that ExecuteFastForm performs.
inline bool IsFastFormCode(int32_t code) {
  if (code < 103000) return false;
  return code == 103000 || (code >= 111000 && code <= 111006) || code == 171000 || code == 176000 ||
         code == 179000 || (code >= 210000 && code <= 210041) || code == 420000 || code == 498000 ||
         code == 498001 || code == 250100 || code == 250101 || (code >= 255000 && code <= 255304 && code % 100 <= 4);
}
// Performs the fast form at `line` of the list and the fast forms that follow it, as the
// dispatch loop would, counting each in CommandsThisFrame. Leaves `line` at the last one
// performed (or where it jumped), for the loop to step on from. Stops at the frame limit,
// at the list's end, before a command that has no decoded form and after a database or
// XY-array form (which may report or run its general command). The general commands with
// a decoded form (HasPlainForm) run in the same loop, by their handlers' rules, and so do
// calls (210), with the run loop's steps over the callee's frame (interpreter/call_in_place.h).
enum class HotRunEnd : uint8_t {
  kNotRun,    // nothing done: the command at `line` has no decoded form after all
  kDispatch,  // the dispatch loop goes on after `line`, with its checks
  kStepOn,    // ExecuteCommand answers true now, as a returning command would
  kStop,      // ExecuteCommand answers false now: the interpreter's frame ends at `line`
};
HotRunEnd RunFastForms(Game_EventInterpreter& in, const EventCommandList& list);
// The general codes the loop above may perform itself: plain variable commands and
// conditions, case markers and branch ends, string sets from texts of "\v[n]" codes,
// database and XY-array commands on one integer cell, calls (interpreter/leaf_call.h,
// interpreter/call_in_place.h), waits of 0 frames, counted loops (the commands that do
// nothing ride along once it runs).
inline bool HasPlainForm(int32_t code) {
  switch (code) {
    case 111: case 121: case 122: case 179: case 180: case 210: case 250: case 255: case 401: case 402: case 420: case 421:
    case 498: case 499:
      return true;
    default: return false;
  }
}
// Command lists were edited where they stand while an interpreter may be running them: the
// decoded lines the hot loop keeps between entries are decoded again. The pass announces
// its own rewrites; map pages and interpreters' own lists are never edited while they run,
// so only code that edits a running list in place calls this.
void ForgetKeptDecodings();
// Off, every general command runs through its handler: the reference the decoded forms
// are held to. On by default.
void UseDecodedGeneralForms(bool on);

// Performs a fast form at the interpreter's current command (codes 103000 and above that
// the pass writes). Registered as the handler of every fast code.
bool ExecuteFastForm(Game_EventInterpreter& in);
// The precomputed variable command (121 with eight jump entries): false when the command
// carries no usable precomputed form and the general form must run.
bool RunPrecomputedVariable(Game_EventInterpreter& in);
