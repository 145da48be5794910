// A call of a common event whose list only computes cells and branches (arithmetic forms,
// plain variable commands, conditions, case markers, branch ends, jumps ahead, counted
// loops with their ends, breaks and continues, database and XY-array cells, string sets,
// waits of 0 frames, commands that do nothing, calls by number of such events, a few
// deep) before its end code, performed
// where the hot loop meets it. The event is named by its number, or by a normal variable
// that still names the event it named when the call was decoded.
//
// Through the run loop such a call costs a return to the loop, a pass of the caller, a
// whole Run of a child and a new entry into the hot loop, for a callee that only computes
// a few cells. In place it is what those steps amount to when nothing stops them: the
// arguments copied cell to cell, the callee's lines performed on its cells with the steps
// the hot loop takes (interpreter/hot_line.h) on branch results of the call's own, the
// return value copied back, the frame's count raised by what the passes and the lines
// count, and the processing place and the map refresh request left as the run loop leaves
// them. The hot loop makes sure nothing would stop them: the caller's own checks hold
// before the call (RunLoopStepsOn), no ended wait is left for the child's Run to take, and
// the frame's command budget has room for every line of the callee once, and for each
// round of a loop before it goes round. No child is made: the caller's spare child stays as it is, which
// nothing can tell apart.
//
// A line that finds its cell out of reach or its text refused, or a loop end with no room
// left in the budget for another round, hands the call over: the
// child (and the children of the calls it sits in) are made as their call commands make
// them, standing at that line with the branch results so far, and from there the run loop
// carries on as if the call had been made the plain way.
#pragma once

#include <cstdint>
#include <vector>

#include "interpreter/call_values.h"
#include "interpreter/hot_line.h"

struct Game_EventInterpreter;
struct EventCommand;

// A decoded call. Its cells hold while the variable store neither grows nor moves (the hot
// loop decodes its lines again after anything that may do so) and the callee's list stays
// as it is (lists change only through general commands, after which the same holds). The
// decoded lines point into themselves: the vector never grows once decoded.
struct LeafCall {
  const int32_t* namedBy = nullptr;  // the variable naming the callee, or null for a number
  int32_t code = 0;                  // the callee's event code
  std::vector<PlainCopy> arguments;
  std::vector<HotLine> lines;  // the callee's lines before its end code
  std::vector<LeafCall> calls; // the callee's own calls, by their lines' leafCall
  bool straight = true;        // arithmetic forms alone: performed one after the other
  int mostLines = 0;           // the most the callee's lines count when none runs twice
  // The most the lines from each on count when none runs twice (one past the last: 0):
  // what a round of a loop from that line may count.
  std::vector<int32_t> tailMost;
  bool returns = false;
  PlainCopy returned;
  int32_t returnTarget = 0;  // the return binding a handed-over call leaves its caller
  int32_t returnSource = 0;
  const EventCommand* commands = nullptr;  // the callee's list
  // The callee's branch results and open loops, all clear between calls as a fresh
  // child's are.
  BranchResults branchResults;
  std::vector<int32_t> loopIndents;
  std::vector<int32_t> loopCounters;
};

// Decodes the call (210) `call` of the interpreter: false when it is not one of these (a
// map event, a relative code, a variable naming something else or read without a copy
// after it, text arguments, values that need the general functions, a callee at the depth
// cap or with any other command, a jump back other than a loop's, or a call nested too
// deep or by a variable, before its end code).
bool DecodeLeafCall(const Game_EventInterpreter& in, const EventCommand& call, LeafCall& out);
// PerformLeafCall's answers besides a count.
constexpr int kLeafCallNotRun = -1;
constexpr int kLeafCallHandedOver = -2;
// Performs a decoded call of `in` whose frame count so far is `count` (the caller's own
// checks must hold): answers the count once the caller steps on to its next line, or
// kLeafCallNotRun, with nothing done, when an ended wait waits to be taken, the frame's
// budget is short or the variable naming the callee names another event now. Answers
// kLeafCallHandedOver when a line of the callee could not be performed in place (or a loop
// could not go round within the budget): the
// children stand at it, the caller's return binding is set and CommandsThisFrame holds the
// frame's count before the caller's next pass (RunHandedOverCall goes on from there).
int PerformLeafCall(Game_EventInterpreter& in, LeafCall& call, int count);
