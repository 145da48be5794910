// An event interpreter's identity, which others keep instead of a pointer (the windows
// waiting on a message or a choice, the text input's owner): a slot and the generation of
// the slot. An id stays the same for the interpreter's whole life; once the interpreter
// is gone (or retired) the id names nothing, even when its slot is used again. A copy
// gets an id of its own.
#pragma once

#include <cstdint>

struct InterpreterId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no interpreter
  bool operator==(const InterpreterId&) const = default;
};
