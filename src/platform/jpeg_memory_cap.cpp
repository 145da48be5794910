/*
 * Writes the cap to JPEGMEM in thousands, rounded up: 1001 bytes gives 2.
 */
#include "platform/jpeg_memory_cap.h"

#include <cstdlib>
#include <string>

void CapJpegDecoderMemory(uint64_t bytes) {
  ::setenv("JPEGMEM", std::to_string((bytes + 999) / 1000).c_str(), 1);
}
