// The central error reporter: error log, the box on the game screen, the debug text.
#pragma once

#include <string>

extern std::string GameFolder;     // absolute, UTF-8, ends with "/"
extern std::string LastErrorText;  // message "\n" detail "\n" location of the latest report

// Callers look the message up in the message table and fill it before the call.
// Dropped while no game runs (scene 0 or below) or while a reset, reload or load is pending.
// Otherwise: the game folder is cut out of the texts, the report goes to "Game_ErrorLog.txt",
// a box on the game screen, the debug text and LastErrorText, and the game waits for a key.
// Closing the window before or during the wait ends the game in order.
void ReportError(bool flush, std::string message, std::string detail, std::string location);
// Appends the text and CR LF to "Game_ErrorLog.txt" in the game folder. True when the first
// attempt worked; a missing log is created, an existing one is never deleted.
bool AppendErrorLog(const char* text);
bool DeleteErrorLog();
void SetDebugFont(double scale);
// The texts with everything up to and including the game folder (found without regard to
// ASCII case) cut off.
std::string HideGameFolder(const std::string& text);
// The error log's full path.
std::string ErrorLogPath();
