// How the foundation reads an engine text in the current language. Every engine text is
// written in Japanese; the message table (one floor up) registers its lookup at start-up.
#pragma once

#include <string>

// Answers the UTF-8 text for a Japanese key. The answer stays valid through the next 29
// lookups on the same thread.
using MessageLookupFn = const char* (*)(const std::wstring& key);
// nullptr restores the default: the Japanese key itself, converted to UTF-8.
void SetMessageLookup(MessageLookupFn fn);
const char* LookUpMessage(const std::wstring& key);
