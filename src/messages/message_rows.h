// The fixed rows from which the message table is built.
#pragma once

#include <cstddef>

struct MessageTableRow {
  const wchar_t* key;      // the Japanese wording, as the callers pass it
  const wchar_t* english;  // the English text (same printf conversions, in the same order)
};

// One row per distinct key. In Japanese every key answers itself.
extern const MessageTableRow MessageRows[];
extern const size_t MessageRowCount;
