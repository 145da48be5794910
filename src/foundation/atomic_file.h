// The one way the player writes a file: the bytes go to a temporary file of the write's own
// beside the target, reach the disk, and replace the target in one rename. On any failure the
// temporary file is removed and the target is exactly as it was (or still absent).
//
// Each write's temporary has a name no other write takes ("<name>.<process>-<count>.tmp"),
// made new and never removed by another write: two writes of one file (two threads, or two
// players on one game folder) never touch each other's temporaries, and the later rename
// wins whole.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class AtomicWriteResult { kWritten, kDiskFull, kCannotWrite };

// Told after each step of a write that got somewhere: each piece of the bytes written, the
// flush to the disk, the rename. Runs on the writing thread.
using WriteProgress = std::function<void()>;

// The bytes go to the temporary file in pieces of this size, progress told after each.
constexpr size_t kAtomicWritePiece = size_t{1} << 20;

// A fresh temporary name for a write of the name: "<name>.<process id>-<count>.tmp".
std::string AtomicTemporaryName(const std::string& name);
// True when an entry's name is a temporary of the writer's form; target and writer are set
// to the name it stands beside and the process that made it. The form of older versions,
// "<name>.tmp", is one too (writer 0).
bool ParseAtomicTemporaryName(const std::string& entry, std::string& target, pid_t& writer);

// Writes the bytes to path atomically (see above). The folder must exist. A target that
// stands and is not a regular file, or that is write-protected (no write permission for the
// process, or no write bit in its mode at all), is never replaced: the write fails before the
// temporary file is made.
AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size,
                                      const WriteProgress& progress = {});
// The same for a name (one part, no "/") inside an open folder: the temporary file is made
// and renamed in that folder, whatever its path is meanwhile.
AtomicWriteResult WriteFileAtomicallyAt(int folder, const std::string& name, const void* data, size_t size,
                                        const WriteProgress& progress = {});
inline AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
  return WriteFileAtomically(path, bytes.data(), bytes.size());
}
inline AtomicWriteResult WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                             const WriteProgress& progress = {}) {
  return WriteFileAtomically(path, bytes.data(), bytes.size(), progress);
}
