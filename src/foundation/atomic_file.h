// The one way the player writes a file: the bytes go to "<path>.tmp" beside the target,
// reach the disk, and replace the target in one rename. On any failure the temporary file
// is removed and the target is exactly as it was (or still absent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class AtomicWriteResult { kWritten, kDiskFull, kCannotWrite };

// The temporary name of a target: "<path>.tmp".
std::string AtomicTemporaryPath(const std::string& path);
// Writes the bytes to path atomically (see above). The folder must exist. The temporary file
// is always made new, and nothing found at its name is opened: a regular file there (a killed
// write's leftover) is removed first; anything else (a symbolic link, a named pipe, a socket,
// a folder) fails the write and stays. A target that stands and is not a regular file, or that
// is write-protected (no write permission for the process, or no write bit in its mode at
// all), is never replaced: the write fails before the temporary file is made.
AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size);
// The same for a name (one part, no "/") inside an open folder: the temporary file is made
// and renamed in that folder, whatever its path is meanwhile.
AtomicWriteResult WriteFileAtomicallyAt(int folder, const std::string& name, const void* data, size_t size);
inline AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
  return WriteFileAtomically(path, bytes.data(), bytes.size());
}
inline AtomicWriteResult WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFileAtomically(path, bytes.data(), bytes.size());
}
