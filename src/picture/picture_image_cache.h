// Kit images of picture files, shared by every picture that shows the same name with the
// same divisions. The cache owns these handles; pictures copy them and never release them.
// Names that pictures let go of are marked during the frame and swept once per frame.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct PictureImageEntry {
  std::string name;                // as the loader was given it
  int32_t divisionsX = 1, divisionsY = 1;
  std::vector<int32_t> cellHandles;
  int32_t kindBits = 0;            // 1 movie, 2 looping movie
  int32_t imageHandle = 0;
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t cellWidth = 0, cellHeight = 0;
};

extern std::vector<PictureImageEntry> PictureImageCache;
extern std::set<std::string> PictureImageReleaseList;
extern std::map<std::string, int32_t> PictureImageLastUser;

// The first entry of the name (exact) and divisions; null when there is none.
PictureImageEntry* FindPictureImage(const std::string& name, int32_t divisionsX, int32_t divisionsY);
void AddPictureImage(PictureImageEntry entry);

// Mode -1 takes the name off the release list; any other mode puts it on, and mode 0 also
// remembers id as the picture that let it go. An empty name does nothing.
void MarkPictureImageUse(const std::string& name, int32_t mode, int32_t id);
// Releases the entries of every marked name that no live picture still shows.
void SweepPictureImageCache();
// Drops every entry of the name (ASCII case ignored) and loads again every live picture
// that shows it, filters and all.
void LoadPictureImage(const std::string& name);
// Releases every entry and empties the cache and the marks.
void ClearPictureImageCache();
