// The central error reporter: error log, the box on the game screen, the debug text.
#pragma once

#include <string>

extern std::string GameFolder;     // absolute, UTF-8, ends with "/"
extern std::string LastErrorText;  // message "\n" detail "\n" location of the latest report

// Callers look the message up in the message table and fill it before the call.
void ReportError(bool flush, std::string message, std::string detail, std::string location);
bool AppendErrorLog(const char* text);
bool DeleteErrorLog();
void SetDebugFont(double scale);
