// The JPEG decoder's own memory, capped at the decoded-image budget.
//
// The pixel budget is checked on the header before an image is decoded, but a JPEG decoder
// holds more than the pixels: a progressive file keeps every coefficient of every component
// for the whole image (two bytes a sample, up to four components: twice the pixels' bytes
// and more), which no size in the header reveals as such. The JPEG library measures what it
// holds and refuses to go past the limit its JPEGMEM environment variable gives (in
// thousands of bytes); the general image loader creates its decoders with that library's
// defaults, so the variable is the one place the limit can be set. A baseline file keeps no
// whole-image buffer and is never refused by it.
#pragma once

#include <cstdint>

// The most a JPEG decoder may hold for one image, in bytes: the decoded-image budget.
inline constexpr uint64_t kMostJpegDecoderBytes = uint64_t{256} << 20;

// Caps every JPEG decoder made from now on at `bytes` (rounded up to a thousand). It writes
// the environment: before other threads of the process run, or from tests.
void CapJpegDecoderMemory(uint64_t bytes);
