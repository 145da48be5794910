// The files and folders the player reads, counted by path while a count runs: the seam that
// lets tests hold start-up to reading each file and listing each folder once. Nothing is
// counted unless a test starts a count.
#pragma once

#include <string>
#include <unordered_map>

// Starts counting afresh (forgetting earlier counts) or stops.
void StartReadCount();
void StopReadCount();
// Called by the readers: a file read whole or mapped, or a folder listed.
void NoteRead(const std::string& path);
// The paths read since the count started, with how often each was read.
std::unordered_map<std::string, int> ReadCounts();
