// Appends a few literal bytes to a byte vector: test files (WAV, MIDI, ...) are put together
// this way. A loop of push_back rather than `insert(end(), {...})`, whose inlined copy GCC 12's
// optimizer reports as out of bounds when it knows the vector's size.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testsupport {

inline void AppendBytes(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) out.push_back(b);
}

}  // namespace testsupport
