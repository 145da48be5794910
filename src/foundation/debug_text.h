// The debug text: the running log that error reports, the debug-text command, watch lines
// and start-up notes append to; the debug window shows its tail and saves it whole.
#pragma once

#include <string>
#include <vector>

extern std::wstring DebugText;                  // the newest part; every line ends with "\r\n"
extern int DebugTextChanged;                    // set by appenders; cleared by DebugWindow::Refresh
extern int DebugWindowOpen;                     // 1 while the debug window exists
extern std::vector<std::wstring> DebugTextChunks;  // older text, oldest first
extern int DebugTextChunkTotal;                 // characters held in the chunks

constexpr size_t kDebugChunkSize = 100000;        // DebugText moves to a chunk at this length
constexpr size_t kDebugChunkLimit = 100000000;    // chunks beyond this total are dropped, oldest first
constexpr size_t kDebugShownChars = 2000;         // what the window shows

// Appends a UTF-8 line and "\r\n" and sets DebugTextChanged (appenders other than the reporter).
void AppendDebugLine(const std::string& utf8);
// Moves DebugText into a chunk once it has reached chunkSize characters, then drops the
// oldest chunks while the chunks hold limit characters or more.
void MoveDebugTextToChunks(size_t chunkSize = kDebugChunkSize, size_t limit = kDebugChunkLimit);
// The window's text: the last 2000 characters of the newest chunk's tail and DebugText.
std::wstring ShownDebugText();
// The whole log: every chunk, oldest first, then DebugText.
std::wstring WholeDebugLog();
void ClearDebugText();

// Writes the whole log to "DebugLog.txt" in the game folder (CR LF line ends), opens it with
// the desktop's opener and reports the save. A failed write shows a system message box.
void SaveDebugLog();
// Writes "DebugLog.txt" in the game folder, each "\n" as CR LF. False (after a message box)
// when the file cannot be written.
bool WriteDebugLogFile(const char* utf8);
// Opens a file with the desktop's opener (xdg-open, started without a shell). Does nothing
// when there is no desktop (no display, or SDL_VIDEODRIVER is offscreen or dummy).
bool OpenWithDesktop(const std::string& path);
