// A stream over an open file that reads only the bytes asked for, where they are asked for.
//
// A reader that takes pieces of a large file here and there (a font face reading a few
// tables and the glyphs it draws) keeps only those pieces in memory: each read is one
// positioned read of the file, and moving the stream's place costs nothing.
#pragma once

#include <SDL.h>

// A stream that reads the regular file open on `fd`, `size` bytes long, and closes it when
// the stream is closed; null (and `fd` closed) when none can be made. The file must keep its
// size while the stream is open: reads past what it still holds come back short.
SDL_RWops* OpenFileStream(int fd, Sint64 size);
