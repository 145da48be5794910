// The waits that end outside the interpreter: the message window's close, the choice
// window's answer, a download released from below the interpreter (an abort by the reset
// to the title, the shut-down or the game's reset). Those who end a wait leave it here,
// keyed by the waiting interpreter's id; the interpreter takes the record before it looks
// at its waits (TakeEndedWaits, interpreter/ended_waits.h), so that a wait ends in the
// same frame and at the same point as if it were written into the interpreter at once.
// An id that names no interpreter any more (gone, or its slot used again) is ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "gamedata/interpreter_id.h"

// The branch results an interpreter keeps, one per indent (a choice answers into one).
constexpr int kBranchLevels = 500;

struct EndedWait {
  enum Kind : uint8_t {
    kMessage,   // the message wait ended
    kChoice,    // the message wait ended with an answer for branch result `slot`
    kDownload,  // the download wait set to `value`
  };
  Kind kind = kMessage;
  InterpreterId waiter;
  int32_t slot = 0;
  int32_t value = 0;
};

struct EventWaits {
  std::vector<EndedWait> ended;  // oldest first, until the interpreter takes them

  void EndMessageWait(InterpreterId waiter);
  void AnswerChoice(InterpreterId waiter, int32_t slot, int32_t answer);
  void SetDownloadWait(InterpreterId waiter, int32_t value);
};

// The live record (main thread only; emptied by the play state's reset).
EventWaits& LiveEventWaits();
