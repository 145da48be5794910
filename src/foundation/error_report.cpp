// Starting stub: keeps the last report. Replaced by the real reporter.
#include "foundation/error_report.h"

std::string GameFolder;
std::string LastErrorText;

void ReportError(bool, std::string message, std::string detail, std::string location) {
  LastErrorText = message + "\n" + detail + "\n" + location;
}
bool AppendErrorLog(const char*) { return true; }
bool DeleteErrorLog() { return true; }
void SetDebugFont(double) {}
