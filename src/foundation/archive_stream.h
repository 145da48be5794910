// An archived file read as its reader asks for its bytes, instead of whole: a movie packed in
// an archive plays as one in the folder does, its bytes read from the archive as it plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/archive.h"
#include "foundation/read_limits.h"
#include "platform/byte_source.h"

// A source over the entry `at` names, reading the archive it lies in as asked. An entry stored
// as is (enciphered or not) is read where it is asked for. An LZ4-compressed one is decoded
// from its start in bounded pieces, keeping its last 64 KB and, every few megabytes, a state
// to go back to: a read behind the decoder starts again from the nearest state before it, a
// read ahead decodes the bytes between (CheapJumps answers false). The entry's checksum is
// checked once every byte has been read from its start in order; a mismatch, damage the
// decoder finds, or an entry the archive file holds only in part fails that read and every one
// after, and Damaged() answers true from then on (a failure of the system to read the file
// fails the reads too, but is not damage). Null when the archive cannot be opened, or is no
// longer the file its index was read from.
// checkpointEvery: the least distance between the compressed entry's kept states (they are
// also at least a 32nd of the entry apart).
constexpr uint64_t kArchiveStreamCheckpointEvery = uint64_t{8} << 20;
std::unique_ptr<DxByteSource> OpenArchivedFileStream(const ArchivedFileAt& at,
                                                     uint64_t checkpointEvery = kArchiveStreamCheckpointEvery);

// The memory an archive stream holds beside its reader's (the LZ4 decoder's window, input
// and kept states): at most 33 states of 64 KiB and the decoder's own, however often it is
// read again from behind. 0 for another source.
size_t ArchiveStreamHeldBytes(const DxByteSource& source);

// The archive stream lookup the open routine calls for a file that is not in the folder, as
// ReadArchivedFileResult looks (and reports): kRead with `out` set, kMissing, kDamaged (an
// archive that could hold it refused or damaged, or its entry's archive cannot be opened), or
// kTooLarge, with nothing opened or reported, when the entry holds more than maxBytes.
BoundedReadResult OpenArchivedFileStreamResult(const std::string& pathRelativeToGameFolder, uint64_t maxBytes,
                                               std::unique_ptr<DxByteSource>& out);
