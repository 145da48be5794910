// Single variables kept in save files: games read and change one value of a save
// without loading it. Reads and changes work on the save's cached snapshot; changes
// reach the file at the next flush (the end of the frame, before a save or load,
// on a report, at shut-down), one write per file however many changes it had.
#pragma once

#include <cstdint>
#include <string>

int32_t ReadSaveVariable(int slot, int32_t id, const std::string& name);
std::string ReadSaveString(int slot, int32_t id, const std::string& name);
void WriteSaveVariable(int slot, int32_t id, int32_t value, const std::string& name);
void WriteSaveString(int slot, int32_t id, const std::string& text, const std::string& name);

// Rewrites every save with queued changes; the foundation's flush hook calls it.
void FlushQueuedSaveWrites();

// Registers the flush with the foundation (start-up and test fixtures).
void RegisterSaveHooks();
