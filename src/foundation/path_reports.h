// The report for a name the path rules (foundation/paths.h) refused.
#pragma once

#include <string>

// Reports a refused name: nothing is written or read outside the game folder (queued save
// writes flushed first; the name as detail, the processing location). Callers then answer
// as refused.
void ReportOutsideGameFolder(const std::string& name);
// That report's text, for reports that give it as their detail.
std::string OutsideGameFolderText();
