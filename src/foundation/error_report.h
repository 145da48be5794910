// The central error reporter: error log, the box on the game screen, the debug text.
#pragma once

#include <string>
#include <vector>

extern std::string GameFolder;     // absolute, UTF-8, ends with "/"
extern std::string LastErrorText;  // message "\n" detail "\n" location of the latest report

// Callers look the message up in the message table and fill it before the call.
// Dropped while ReportHooks.reportsDropped says so. Otherwise: the game folder is cut out of
// the texts, the report goes to "Game_ErrorLog.txt", a box on the game screen, the debug text
// and LastErrorText, and the game waits for a key. Closing the window before or during the
// wait ends the game in order.
void ReportError(bool flush, std::string message, std::string detail, std::string location);
// As ReportError, for a report shown whatever the scene (the test-play icon warning, a save
// that cannot be played): reportsDropped is asked with inAnyScene set, and the game counts
// as running unless the window is closing (gameEnding is not asked). Reports made while it
// runs (from its box's key wait) are taken the same way.
void ReportErrorInAnyScene(bool flush, std::string message, std::string detail, std::string location);
// Start-up: until the game scene runs the gate would drop every report, so that a damaged
// game file would start the game silently. While held, reports are logged and written to
// stderr instead, without a box or a key wait; the first one is kept and shown in the box
// by ShowHeldReport once the window is up. A reset, reload or load is gated as before.
void HoldReports(bool on);
void ShowHeldReport();
// A notice shown in a system message box (caption, text) while processing goes on. While
// start-up holds reports it joins them instead (text as the message): no box can be shown
// before the window is up, and a headless run would otherwise start without a word.
void ShowSystemMessage(const std::string& caption, const std::string& text);
// Work done on a thread beside the main one (start-up reads the game data while the window
// opens) must not report from there: the reporter's state, the log and the box belong to the
// main thread, and the reports must come out in the order a serial run gives them. While a
// thread captures, its ReportError and ShowSystemMessage calls are kept, in order, instead
// of going out; DeliverReports hands them over on the main thread as if they were made there.
struct CapturedReport {
  bool systemMessage = false;  // ShowSystemMessage(message as caption, detail as text)
  bool flush = false;
  std::string message, detail, location;
  bool inAnyScene = false;  // made by ReportErrorInAnyScene
};
// Captures the reports of the calling thread into *into until called with nullptr.
void CaptureReportsOfThisThread(std::vector<CapturedReport>* into);
void DeliverReports(const std::vector<CapturedReport>& reports);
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

// "処理地点:【...】": where the running event stands, for the location text of a report.
// Empty until the game data registers its description.
std::string ProcessingLocation(bool usePublished);

// What the reporter needs from the floors above. Each owner fills its fields from its
// start-up registration; a field left nullptr keeps the default written beside it.
struct ErrorReportHooks {
  // True while reports are dropped: a reset, reload or load is pending, or no game runs
  // (not asked of a report shown in any scene, inAnyScene). Display. Default: never dropped.
  bool (*reportsDropped)(bool inAnyScene) = nullptr;
  // True when the game is ending: the report is only logged, then endGame runs. Not asked
  // of a report shown in any scene. Display. Default: false.
  bool (*gameEnding)() = nullptr;
  // Ends the game in order (the window closed before or during the report).
  // Display. Default: nothing.
  void (*endGame)() = nullptr;
  // Switches the screen mask off before the box is drawn. Display. Default: nothing.
  void (*disableMask)() = nullptr;
  // Draws the box with the three texts on the game screen and presents the frame.
  // Display. Default: nothing is shown.
  void (*presentBox)(const std::string& message, const std::string& detail,
                     const std::string& location) = nullptr;
  // Waits for the key that closes the box; function keys work meanwhile.
  // Scene (the box's wait with its function keys). Default: returns at once.
  void (*waitForKey)() = nullptr;
  // " -->[MapEv 3/ｺﾓﾝ5/12行]": the published location of the running event, appended to
  // the debug text. Game data. Default: empty.
  std::string (*locationMarker)() = nullptr;
  // Charges a counted repeat of a report (see ReportError) to the frame's command budget, so
  // that a game reporting in a loop still ends its frames. Interpreter. Default: nothing.
  void (*repeatCounted)() = nullptr;
  // The text ProcessingLocation answers. Game data. Default: empty.
  std::string (*processingLocation)(bool usePublished) = nullptr;
};
extern ErrorReportHooks ReportHooks;
