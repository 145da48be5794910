// Path rules and folder helpers. Names from game data or commands pass the rules
// before any file is touched; callers show the messages.
//
// Both rules normalise the name lexically ("/" and "\\" separate folders, "." steps
// are dropped, ".." takes back the folder before it) and refuse it when it is
// absolute (a leading separator, a drive letter, a network name) or when it would
// leave its folder. The only step above the starting folder that is allowed is one
// leading "../" in a name relative to the data folder: it names a file of the game
// folder. A name that ends in ".." is refused.
#pragma once

#include <cstdint>
#include <string>

// A name relative to the data folder: false when it would leave the game folder.
bool IsPathInsideGameFolder(const std::string& pathFromDataFolder);
// A name relative to the game folder: false when it is refused. Besides the rule above it
// refuses every ".." step and the characters ":" and "%".
bool IsSafeRelativePath(const std::string& pathFromGameFolder);
// Lexical normal form of a relative name: segments joined by "/", "." dropped, ".." applied.
// maxLeadingUp is the number of leading "../" steps allowed (0 or 1). False (out untouched)
// for an absolute name, for a name that climbs further, or for one that ends in "..".
bool NormalizeRelativePath(const std::string& path, int maxLeadingUp, std::string& out);
// Absolute names: a leading "/" or "\\", a drive letter ("C:"), a network name ("//x").
bool IsAbsoluteName(const std::string& path);

bool CheckPathLength(const char* utf8Path);  // true when too long (and reported)
// Creates the folders of a path below the base folder (the game folder when the base is
// empty) and answers the file-name part; empty when the path is refused, in which case
// nothing is created. Below the game folder no folder is made through a link. The current
// folder never changes.
std::string MakeFoldersForPath(std::string path, std::string baseFolder);
std::string GetExeFolderU8();  // the executable's folder, ending with "/"
// kind 0 or 2: the given folder; kind 1 (beside the executable): the game folder; else empty.
std::string GetBaseFolder(const std::string& folder, int kind);
// Moves the contents of one folder into another (relative names are taken from the game
// folder). 0 when a name is missing, the source does not exist or is a link, both name
// the same folder, or the destination lies inside the source. Links are moved as links,
// never followed; entries whose names begin with "." stay.
int MoveFolderTree(const char* source, const char* destination);
uint64_t GetFileWriteTime(const std::wstring& path);
bool SetClipboardText(const char* utf8);
std::wstring GetClipboardText();
bool CpuHasAvx();
