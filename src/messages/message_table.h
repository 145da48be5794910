// The message table: every engine text is written in Japanese and looked up here,
// answering in the current system language.
#pragma once

#include <cstdarg>
#include <string>

extern int SystemLanguage;  // 0 Japanese, 1 English

// UTF-8 answer from a ring of 30 results; "<ERROR STRING>" for a missing key.
const char* GetMessageText(std::wstring key);
// Wide answer stored in the table; L"<ERROR STRING>" for a missing key.
const wchar_t* GetMessageTextW(std::wstring key);

// Fills a looked-up format string with printf-style values. "%I64d" (and "%I64u")
// in the format are 64-bit conversions. Outside text must always go in as a %s value.
std::string FormatMessageText(const char* format, ...);
std::string FormatMessageTextV(const char* format, va_list args);
// Looks the key up and fills it in one step.
std::string MessageF(const wchar_t* key, ...);
