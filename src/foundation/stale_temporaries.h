// Temporary files the atomic writer leaves when the process is killed during a write: removed
// at the next start, before anything reads the folder.
#pragma once

#include <string>

// Removes the atomic writer's temporaries of names ending in `ending` (".sav" for saves;
// empty for any name) directly inside the folder, "<name>.<process>-<count>.tmp" and the
// older "<name>.tmp": everything but folders (files, symbolic links, named pipes, sockets,
// devices), each without opening it; a link itself goes, never what it points to. A temporary
// of a process still running (another player writing into the same folder) stays. Answers
// how many were removed; a missing folder removes none.
int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& ending);
