#include "foundation/message_lookup.h"

#include <array>

#include "foundation/text_encoding.h"

namespace {
MessageLookupFn lookup = nullptr;
}

void SetMessageLookup(MessageLookupFn fn) { lookup = fn; }

const char* LookUpMessage(const std::wstring& key) {
  if (lookup) return lookup(key);
  // Without the table: the key unchanged, held in a per-thread ring like the table's answers.
  thread_local std::array<std::string, 30> ring;
  thread_local size_t next = 0;
  std::string& slot = ring[next];
  next = (next + 1) % ring.size();
  slot = WideToUtf8(key.c_str());
  return slot.c_str();
}
