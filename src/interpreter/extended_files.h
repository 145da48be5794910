// The extended command's file operations (10001, sub-commands 16, 17 and 18). Every name is
// relative to the game folder and passes the path rules first; a refused name is reported
// and nothing is touched. A name reaching through a link, and a write onto the game's own
// data (IsGameDataFile), are refused and reported the same way. Folders that exist are matched without regard to case. Writes are
// atomic, and each operation forgets the cached folder listings.
#pragma once

#include <string>

// 16: one folder level; an existing folder, a missing parent or a failure is silent.
void MakeGameFolder(const std::string& name);
// 17: the last drawn game screen as a PNG (".png"), JPEG (".jpg", ".jpeg") or BMP (any other
// name) file; a failure is silent.
void SaveGameScreenImage(const std::string& name);
// 18: "source>>destination" (split at the first ">>"): the destination becomes a copy of the
// source file, or stays whole when the source cannot be read. No ">>" is reported.
void CopyGameFile(const std::string& operand);
