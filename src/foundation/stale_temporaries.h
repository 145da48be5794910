// Temporary files the atomic writer leaves when the process is killed during a write: removed
// at the next start, before anything reads the folder.
#pragma once

#include <string>

// Removes "<name><ending>.tmp" entries directly inside the folder (".sav" for saves; empty for
// any name): everything but folders (files, symbolic links, named pipes, sockets, devices),
// each without opening it; a link itself goes, never what it points to. Answers how many were
// removed; a missing folder removes none.
int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& ending);
