// Names relative to the game folder, reached from the game folder part by part without
// ever following a symbolic link. Each folder of a name is opened inside the one before it
// (the game folder itself is opened as given); a part that is a link ends the walk, so no
// read, write, listing or new folder lands outside the game folder, whatever the links
// inside it. A part missing with its exact case is matched without regard to case (kept
// folder listings).
//
// Names are taken as the open routine takes them: "/" or "\\" between folders, "." and
// ".." applied lexically, an absolute path only when it lies in the game folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/atomic_file.h"

enum class WalkOutcome {
  kDone,
  kOutside,     // the name leaves the game folder (or is absolute elsewhere)
  kLink,        // a part of the name is a symbolic link
  kProtected,   // a write onto the game's own data (IsGameDataFile)
  kMissing,     // nothing there, or a part that should be a folder is not one
  kNotRegular,  // a read of a folder, FIFO, device or socket
  kTooLarge,    // a read over its limit; nothing was read
  kDiskFull,
  kFailed,
};

enum class FolderMaking { kExisting, kMakeMissing };

// True for the game's own data as a destination: a file inside a folder named "BasicData"
// (a ".dat" or ".project" file below any folder whose name ends in "BasicData" as well),
// a map file (".mps") and an archive (".fenx"); ASCII case does not matter.
bool IsGameDataFile(const std::string& name);

// The whole of a regular file of at most maxBytes; out untouched unless kDone.
WalkOutcome ReadGameFolderFile(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& out);
// The same file opened for a read elsewhere (a worker thread): kDone with `fd` open (the
// caller's to close) and `size` its size.
WalkOutcome OpenGameFolderFile(const std::string& name, uint64_t maxBytes, int& fd, uint64_t& size);
// Replaces (or makes) the file atomically: the temporary file is made and renamed inside the
// folder reached by the walk. The last part may not be a link; the game's own data files are
// refused before anything is touched. With kMakeMissing the missing folders are made first.
// progress is told as the atomic writer tells it.
WalkOutcome WriteGameFolderFile(const std::string& name, const void* data, size_t size, FolderMaking folders,
                                const WriteProgress& progress = {});
inline WalkOutcome WriteGameFolderFile(const std::string& name, const std::string& bytes, FolderMaking folders) {
  return WriteGameFolderFile(name, bytes.data(), bytes.size(), folders);
}
inline WalkOutcome WriteGameFolderFile(const std::string& name, const std::vector<uint8_t>& bytes,
                                       FolderMaking folders) {
  return WriteGameFolderFile(name, bytes.data(), bytes.size(), folders);
}
// Makes the folder the name gives (its parent must exist); an existing folder is kDone.
WalkOutcome MakeGameFolderEntry(const std::string& name);
// Makes every missing folder of a folder name ("a/b" and "a/b/" alike).
WalkOutcome MakeGameFolders(const std::string& folderName);
// The names directly inside a folder ("" is the game folder), in the folder's order.
WalkOutcome ListGameFolderEntries(const std::string& folderName, std::vector<std::string>& names);
// The absolute path on disk of the file or folder a name gives, each part found as above.
WalkOutcome FindGameFolderEntry(const std::string& name, std::string& onDisk);
