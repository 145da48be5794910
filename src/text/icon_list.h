// The icons the "\i[" codes draw: image files of the game's icon folder named by their
// number ("icon007.png" is icon 7, "icon1000.png" icon 1000), or the files a list file
// names when the folder holds one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IconListStore {
  std::vector<int32_t> IconHandles;  // kit image of icon n at n (0 = none)
  std::vector<int32_t> IconWidths;   // 10,000 entries
  std::vector<int32_t> IconHeights;  // 10,000 entries
};
extern IconListStore IconList;
extern std::string IconFolderPath;  // relative to the data folder, set by start-up
extern int IconWarningPending;      // the test-play warning has not been shown in this run

// Rebuilds the list: clears the glyph cache, closes every icon, then loads the list file's
// entries or else the folder's icon files.
void LoadIconList();
// The icon number a file name stands for in the folder scan: "icon" + three digits, or
// four digits from 1000 on; -1 for anything else. *fourDigitsBelow1000: a four-digit name
// under 1000 (not loaded).
int IconNumberOfFileName(const std::string& fileName, bool* fourDigitsBelow1000);
