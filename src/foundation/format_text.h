// printf-style filling of looked-up format strings.
#pragma once

#include <cstdarg>
#include <string>

// Fills a looked-up format string with printf-style values. "%I64d" (and "%I64u")
// in the format are 64-bit conversions. Outside text must always go in as a %s value.
std::string FormatMessageText(const char* format, ...);
std::string FormatMessageTextV(const char* format, va_list args);
