// Decoded lines kept between entries of the hot loop.
//
// A run of a list enters the hot loop again after every command that returns to the run
// loop (a call, a message, a wait), and its lines decode to the same thing each time. So
// the lines are kept for the last few runs (an interpreter's run number and its list) and
// taken again while what they were decoded under holds: no list edited in place, test play
// and the decoded forms as they were, and each variable set a kept line points into where
// it was and as long, and so each row of common self variables. A line with a place
// anywhere else (a database cell) is decoded again at each entry; an XY-array line looks
// its array up again.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "gamedata/records.h"
#include "interpreter/hot_line.h"
#include "interpreter/leaf_call.h"

struct Game_EventInterpreter;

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
  // The common self variables' rows as the lines were decoded, and the rows kept lines
  // point into (a callee's own, most often): each row's number, storage and size.
  const std::vector<int32_t>* selfRows = nullptr;
  struct UsedRow {
    size_t row;
    const int32_t* data;
    size_t size;
  };
  std::vector<UsedRow> usedRows;
  uint64_t keepStamp = 0;  // lines stamped with it hold while all of the above holds
  uint64_t lastUse = 0;
  std::vector<HotLine> lines;
  // The decoded leaf calls of the lines decoded in the current entry (none is kept).
  std::vector<LeafCall> leafCalls;
};

// Decodings are numbered across entries; a line decoded under another number is stale.
uint64_t NextHotStamp();
// The memo of this run of `list`, kept or made afresh in the one used longest ago; its
// lines hold `list.size()` records.
HotMemo& MemoFor(const Game_EventInterpreter& in, const EventCommandList& list);
// A decoded line that holds while its memo does: its places lie only in the variable sets,
// the common self variables' rows or in itself (the sets and rows it points into are
// marked in the memo).
bool KeptBetweenEntries(const HotLine& h, HotMemo& m);

// An XY-array line kept from an earlier entry looks its array up again: arrays may have
// gone or come between entries (within one, the hot forms take none away).
inline void FindArrayInThisEntry(HotLine& h, uint64_t entryStamp) {
  if (h.arrayEntry == entryStamp) return;
  h.xy.array = nullptr;
  h.arrayEntry = entryStamp;
}
