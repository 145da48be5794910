/*
 * Keeps one reference count per self-made kit image, in a map keyed by handle. Adopting sets the
 * count to one. Retaining raises only counts already present. Releasing lowers the count, and at
 * zero it closes the handle and drops the entry. Handles of 0 or less are never adopted.
 */
#include "picture/picture_owned_images.h"

#include <unordered_map>

#include "platform/dx.h"

namespace {
std::unordered_map<int32_t, int> ownedCounts;
}

void AdoptOwnedImage(int32_t handle) {
  if (handle > 0) ownedCounts[handle] = 1;
}

void RetainOwnedImage(int32_t handle) {
  auto it = ownedCounts.find(handle);
  if (it != ownedCounts.end()) ++it->second;
}

bool ReleaseOwnedImage(int32_t handle) {
  auto it = ownedCounts.find(handle);
  if (it == ownedCounts.end()) return false;
  if (--it->second > 0) return false;
  ownedCounts.erase(it);
  DxCloseHandle(handle);
  return true;
}

bool IsOwnedImage(int32_t handle) { return ownedCounts.count(handle) != 0; }

int OwnedImageCount() { return static_cast<int>(ownedCounts.size()); }

void ReleaseAllOwnedImages() {
  for (const auto& [handle, count] : ownedCounts) DxCloseHandle(handle);
  ownedCounts.clear();
}
