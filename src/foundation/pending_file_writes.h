// Files of the game folder still being written on a thread of their own (the save command's
// files). Before the game folder walk reads, lists, finds, makes or writes a name, the
// writes that name touches are waited for, so that every look at the folder sees them done.
// The save subsystem registers the routine from the main thread; only that thread settles:
// a walk on another thread (the download worker's write) passes untouched.
#pragma once

#include <string>

// relativeName: normalised, relative to the game folder ("" is the game folder itself).
using SettleWritesFn = void (*)(const std::string& relativeName);
void SetSettleWritesHook(SettleWritesFn fn);  // nullptr: nothing is ever waited for
void SettleWritesTouching(const std::string& relativeName);

// True when a write of the file `written` is touched by a look at `looked`: the file
// itself or a folder it lies in. Both are normalised relative names; ASCII case is ignored.
bool WriteTouchedBy(const std::string& written, const std::string& looked);
