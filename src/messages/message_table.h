// The message table: every engine text is written in Japanese and looked up here,
// answering in the current system language.
#pragma once

#include <cstdarg>
#include <string>

#include "foundation/format_text.h"

extern int SystemLanguage;  // 0 Japanese, 1 English

// Both lookups may be called from any thread: each table is guarded by its own lock (rebuild
// and search run under it), and the ring of UTF-8 answers is held per thread.

// UTF-8 answer from this thread's ring of 30 results: it stays unchanged through the next 29
// successful lookups on the same thread. "<ERROR STRING>" for a missing key (ring untouched).
// The table is rebuilt on the first lookup after SystemLanguage changed; a language other
// than 0 or 1 gives an empty table.
const char* GetMessageText(std::wstring key);
// Wide answer stored in the table: valid until the wide table is rebuilt (the first
// GetMessageTextW call after SystemLanguage changed). L"<ERROR STRING>" for a missing key.
const wchar_t* GetMessageTextW(std::wstring key);

// Registers the lookup with the foundation's message hook (start-up and test fixtures).
void RegisterMessageTable();
// Looks the key up and fills it in one step.
std::string MessageF(const wchar_t* key, ...);
