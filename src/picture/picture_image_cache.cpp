/*
 * Keeps the shared kit images of picture files and decides when their handles are closed. Pictures
 * add entries and look them up by exact name and divisions. During a frame, MarkPictureImageUse
 * records the names pictures let go of. Once per frame, SweepPictureImageCache closes every entry
 * of a marked name that no remaining picture still shows, then forgets all marks. LoadPictureImage
 * reloads one name in place across the live pictures, and ClearPictureImageCache drops everything
 * at once.
 */
#include "picture/picture_image_cache.h"

#include "picture/picture_list.h"
#include "platform/dx.h"

std::vector<PictureImageEntry> PictureImageCache;
std::set<std::string> PictureImageReleaseList;
std::map<std::string, int32_t> PictureImageLastUser;

namespace {

void ReleaseEntry(const PictureImageEntry& e) {
  // The whole-image handle and every cell handle of the entry are closed.
  DxCloseHandle(e.imageHandle);
  for (int32_t h : e.cellHandles) DxCloseHandle(h);
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Any picture showing the name keeps it alive. The one exception is the picture recorded as the
// name's last user when it is already erased.
bool StillShown(const std::string& name) {
  const auto last = PictureImageLastUser.find(name);
  for (const Game_Picture& p : GamePictures.pictures) {
    if (p.sourceName != name) continue;
    if (last != PictureImageLastUser.end() && p.id == last->second && p.erased) continue;
    return true;
  }
  return false;
}

}  // namespace

PictureImageEntry* FindPictureImage(const std::string& name, int32_t divisionsX, int32_t divisionsY) {
  for (PictureImageEntry& e : PictureImageCache)
    if (e.name == name && e.divisionsX == divisionsX && e.divisionsY == divisionsY) return &e;
  return nullptr;
}

void AddPictureImage(PictureImageEntry entry) { PictureImageCache.push_back(std::move(entry)); }

void MarkPictureImageUse(const std::string& name, int32_t mode, int32_t id) {
  if (name.empty()) return;
  if (mode == -1) {
    PictureImageReleaseList.erase(name);
    return;
  }
  PictureImageReleaseList.insert(name);
  if (mode == 0) PictureImageLastUser[name] = id;
}

void SweepPictureImageCache() {
  for (const std::string& name : PictureImageReleaseList) {
    if (StillShown(name)) continue;
    // i advances only when nothing was erased, so the entry that slides into slot i is still
    // checked.
    for (size_t i = 0; i < PictureImageCache.size();) {
      if (PictureImageCache[i].name == name) {
        ReleaseEntry(PictureImageCache[i]);
        PictureImageCache.erase(PictureImageCache.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  // Marks are forgotten even for names still shown, so a later release has to mark them again.
  PictureImageReleaseList.clear();
  PictureImageLastUser.clear();
}

void LoadPictureImage(const std::string& name) {
  const std::string upper = UpperAscii(name);
  // Matching ignores ASCII case: "hero.png" and "HERO.PNG" are dropped together.
  for (size_t i = 0; i < PictureImageCache.size();) {
    if (UpperAscii(PictureImageCache[i].name) == upper) {
      ReleaseEntry(PictureImageCache[i]);
      PictureImageCache.erase(PictureImageCache.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (Game_Picture& p : GamePictures.pictures) {
    if (UpperAscii(p.sourceName) != upper) continue;
    // A filtered working copy exists when filteredImage is not -1. It is dropped before the reload
    // and rebuilt afterwards by replaying appliedFilters.
    const bool hadCopy = p.filteredImage != -1;
    // The working copy belongs to the picture; the image behind it is gone from the cache.
    if (hadCopy) p.DropFilteredImage();
    // Sized pictures load with 3×3 divisions. Their own division values are put back after the
    // load.
    if (p.isSized) {
      const int32_t w = p.divisionsX, h = p.divisionsY;
      p.LoadSource(p.sourceName, 3, 3);
      p.divisionsX = w;
      p.divisionsY = h;
    } else {
      p.LoadSource(p.sourceName, p.divisionsX, p.divisionsY);
    }
    if (hadCopy)
      for (const auto& entry : p.appliedFilters) p.ApplyFilter(entry);
  }
}

void ClearPictureImageCache() {
  for (const PictureImageEntry& e : PictureImageCache) ReleaseEntry(e);
  PictureImageCache.clear();
  PictureImageReleaseList.clear();
  PictureImageLastUser.clear();
}
