// What stands at a save's name, and the save code's own looks at it. Every look goes through
// the game folder walk: part by part from the game folder, no link followed on the way, so a
// save folder that is a link reads and writes nothing outside the game folder.
//
// A file at a save's name that exists but cannot be read, or is not a regular file, is a save
// the player would lose if a fresh state were written over it: it is reported and left as it
// is by every load, single-value read and write, and save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SaveFileFound {
  kSave,      // a regular file the process may read
  kMissing,   // nothing at the name (or a part that should be a folder is not one)
  kUnusable,  // something that cannot be read, is not a regular file, or lies behind a link
};

// The save code's looks at its own files. The save code settles a file's writes underway
// itself before it looks (a load only as far as its command's mark, a save in the background
// not at all), so while a look of its own runs, the walk's wait for the writes a look touches
// is passed over.
class SaveFolderLook {
 public:
  SaveFolderLook();
  ~SaveFolderLook();
  SaveFolderLook(const SaveFolderLook&) = delete;
  SaveFolderLook& operator=(const SaveFolderLook&) = delete;
};
// True while a look of the save code's own runs (main thread).
bool SaveFolderLookUnderway();

// What stands at the full path's name; opens nothing.
SaveFileFound LookAtSaveFile(const std::string& fullPath);
// The whole file, within the save files' read limit; `out` is untouched unless kSave.
SaveFileFound ReadSaveFile(const std::string& fullPath, std::vector<uint8_t>& out);
// The path on disk of the file or folder at the name, found part by part; false when nothing
// is there or a part of the name is a link.
bool FindSaveFileOnDisk(const std::string& fullPath, std::string& onDisk);
// Makes the missing folders of the save's name; false when one cannot be made or a part of
// the way is a link.
bool MakeSaveFolders(const std::string& fullPath);
// The report of a save that cannot be read, is not a save file, or cannot be written: it
// names the file; from where the running command is, unless another location is given.
void ReportUnusableSaveFile(const std::string& fullPath);
void ReportUnusableSaveFile(const std::string& fullPath, const std::string& location);
