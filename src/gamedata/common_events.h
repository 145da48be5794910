// "CommonEvent.dat", the ".common" import, and their writers.
#pragma once

#include <string>
#include <vector>

#include "gamedata/records.h"

constexpr int32_t kCommonFileCodePage = 0x030C386C;  // ".common" texts in the data code page
constexpr int32_t kCommonFileUtf8 = 0x030C386D;      // ".common" texts in UTF-8

// Imports the common events of a ".common" file (name relative to the game folder,
// path rules applied) into GameCommonEvents from index firstIndex on. Answers the
// number imported, or -1 when the name is refused, the file cannot be opened, its
// format code is unknown, the count or index is out of range, or the file is
// damaged (the list is then left as it was).
int LoadCommonFile(const std::string& fileName, int firstIndex, int unused);

// Fills the list from "CommonEvent.dat" (a full path). False when missing or damaged
// (the list keeps its old events); damage is reported.
bool LoadCommonEventData(CommonEventList& list, const std::string& fullPath);
// The same from bytes (no report).
bool ReadCommonEventData(const std::vector<uint8_t>& bytes, CommonEventList& list);

// Commands written with CommandFormatRevision = commandFormatRevision (1: extra bytes).
std::vector<uint8_t> WriteCommonEventData(const CommonEventList& list, bool textIsUtf8,
                                          int commandFormatRevision = 1);
// A ".common" file holding the given events (commands without extra bytes).
std::vector<uint8_t> WriteCommonFile(const std::vector<CommonEvent>& events, bool textIsUtf8);

// Common-event name -> number, and ".common" file name -> the number of the first common
// event imported from it. Rebuilt (the file index emptied) when the common events are read.
// Only named events are indexed, in list order: the later of two equal names holds it.
#include <unordered_map>
extern std::unordered_map<std::string, int> CommonEventNameIndex;
extern std::unordered_map<std::string, int> CommonFileIndex;
void RebuildCommonEventIndexes();
// After a ".common" file's events were appended from `first` on: the file's first event
// and the new events' names, indexed as above.
void IndexImportedCommonEvents(const std::string& fileName, size_t first);
