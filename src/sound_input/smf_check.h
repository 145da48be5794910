// The check a standard MIDI file passes before the synthesiser gets it. The synthesiser's
// player loops a song by loading it again; a file it cannot load, or a song without length,
// would have it load again and again inside one render call, for good. So only files it
// reads whole, with a length, go through.
#pragma once

#include <cstddef>
#include <cstdint>

// True for a format 0, 1 or 2 file with a six-byte header, 1 to 255 tracks and a ticks-per-
// quarter division, whose counted track chunks follow each other, each complete; every
// event complete, with a status and data bytes below 128, no escapes (F7), the meta events
// of a fixed length with that length, no tempo of 0; and at least one tick of length up to
// the last channel message or end of track. Reads stay within `size`.
bool IsPlayableSmf(const uint8_t* bytes, size_t size);
