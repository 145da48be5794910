// The picture list: lookup by ID, the per-frame update, the draw order and the bands.
#include "picture/picture_list.h"

#include <algorithm>
#include <cmath>

#include "display/screen_mask.h"
#include "foundation/game_state_reset.h"
#include "gamedata/frame_state.h"
#include "gamedata/system_links.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_owned_images.h"
#include "picture/picture_watch.h"
#include "platform/dx.h"

Game_PictureList GamePictures;
// Holds IDs in draw order. SortForDraw refills it only while priorities are used and the order is
// dirty.
std::vector<int32_t> PictureDrawOrder;
bool PicturePriorityUsed = false;
bool PictureDrawOrderDirty = false;

void ResetPictureSaveReports();

namespace {

// Every picture, the image cache, the draw order and the watch back at their start.
void ResetPictures() {
  // The true argument also releases the image cache and every owned image.
  GamePictures.Clear(true);
  PictureDrawOrder.clear();
  PicturePriorityUsed = false;
  PictureDrawOrderDirty = false;
  PictureWatchIds.clear();
  FrameStep = 1;
  ResetPictureSaveReports();
}

// Hooks ResetPictures into the game-state reset under the name "pictures".
GameStateRegistrar registrar{"pictures", ResetPictures};

}  // namespace

// Examples: 150000 → 1, 42 → 0, -1 → 2, -100000 → 3, -250000 → 4, -400000 and anything lower → 6.
// The value is widened to int64 before negating, so INT32_MIN does not overflow.
int PictureBandOfId(int32_t id) {
  if (id >= 100000) return 1;
  if (id >= 0) return 0;
  const int64_t below = -static_cast<int64_t>(id) / 100000;
  return 2 + static_cast<int>(std::min<int64_t>(4, below));
}

bool ComparePictureDrawOrder(const Game_Picture& a, const Game_Picture& b) {
  if (a.drawPriority != b.drawPriority) return a.drawPriority < b.drawPriority;
  return a.id < b.id;
}

void Game_PictureList::Clear(bool alsoImages) {
  pictures.clear();
  count = 0;
  sampleIds.fill(0);
  for (auto& band : bandLists) band.clear();
  // Only the live list touches the global draw order, never a snapshot list.
  if (this == &GamePictures) {
    PictureDrawOrder.clear();
    PictureDrawOrderDirty = true;
  }
  if (alsoImages) {
    ClearPictureImageCache();
    ReleaseAllOwnedImages();
  }
}

// The result is the first index whose ID is at least id (a lower bound). The scan stops at the
// first sample that is not below id, leaving at on the previous sample's slot; for 64 pictures the
// samples sit at 2, 4, … 62.
int32_t Game_PictureList::FindIndex(int32_t id) const {
  const int64_t size = static_cast<int64_t>(pictures.size());
  int64_t at = 0;
  for (int k = 0; k < 31; ++k) {
    if (sampleIds[k] >= id) break;
    at = static_cast<int64_t>(count) * (k + 1) / 32;
  }
  // The sampled start is a shortcut only: step back should the index be stale.
  at = std::min(at, size);
  while (at > 0 && pictures[at - 1].id >= id) --at;
  while (at < size && pictures[at].id < id) ++at;
  return static_cast<int32_t>(at);
}

void Game_PictureList::RebuildIndex() {
  // With an empty list the old samples stay, but FindIndex clamps to the size and walks to the
  // exact answer anyway.
  count = static_cast<int32_t>(pictures.size());
  if (count <= 0) return;
  // The slot count*(k+1)/32 is at most count*31/32, always below count. int64 keeps the product
  // from overflowing.
  for (int k = 0; k < 31; ++k) sampleIds[k] = pictures[static_cast<int64_t>(count) * (k + 1) / 32].id;
}

Game_Picture* Game_PictureList::Find(int32_t id) {
  const int32_t at = FindIndex(id);
  if (at < static_cast<int32_t>(pictures.size()) && pictures[at].id == id) return &pictures[at];
  return nullptr;
}

void Game_PictureList::Update() {
  for (Game_Picture& p : pictures) p.Update();
  const size_t before = pictures.size();
  // An erased picture is kept while it still has delayed operations queued.
  std::erase_if(pictures, [](const Game_Picture& p) { return p.erased && p.delayedOps.empty(); });
  if (pictures.size() != before && this == &GamePictures) PictureDrawOrderDirty = true;
  RebuildIndex();
  SweepPictureImageCache();
  SortForDraw();
  // Bands are rebuilt every frame. With priorities in use they follow PictureDrawOrder and skip
  // IDs that are gone; otherwise they follow ascending ID.
  for (auto& band : bandLists) band.clear();
  if (PicturePriorityUsed && this == &GamePictures) {
    for (int32_t id : PictureDrawOrder)
      if (Find(id)) bandLists[PictureBandOfId(id)].push_back(id);
  } else {
    for (const Game_Picture& p : pictures) bandLists[PictureBandOfId(p.id)].push_back(p.id);
  }
}

void Game_PictureList::SortForDraw() {
  // The list order is already ascending ID, so sorting only matters once a nonzero priority
  // exists.
  if (!PicturePriorityUsed || !PictureDrawOrderDirty) return;
  std::vector<const Game_Picture*> order;
  bool anyPriority = false;
  for (const Game_Picture& p : pictures) {
    order.push_back(&p);
    anyPriority = anyPriority || p.drawPriority != 0;
  }
  if (anyPriority)
    std::stable_sort(order.begin(), order.end(),
                     [](const Game_Picture* a, const Game_Picture* b) { return ComparePictureDrawOrder(*a, *b); });
  PictureDrawOrder.clear();
  for (const Game_Picture* p : order) PictureDrawOrder.push_back(p->id);
  // With no nonzero priority left this turns priorities off, and later calls return early until
  // the flag is set again.
  PicturePriorityUsed = anyPriority;
  PictureDrawOrderDirty = false;
}

namespace {

int BandOfGroup(int32_t group) {
  // Unknown groups fall back to band 0. For example, group -3 maps to band 2, the IDs -1..-99999.
  switch (group) {
    case 1: return 1;
    case 0: return 0;
    case -1: return 4;
    case -2: return 5;
    case -3: return 2;
    case -4: return 3;
    case -5: return 6;
    default: return 0;
  }
}

// The IDs of a draw group when the layout does not follow the screen size.
bool InGroupRange(int32_t group, int32_t id) {
  // Groups other than these four match no ID at all.
  switch (group) {
    case 1: return id >= 100000;
    case 0: return id >= 0 && id <= 99999;
    case -1: return id <= -1 && id >= -99999;
    case -2: return id <= -100000;
    default: return false;
  }
}

}  // namespace

std::vector<int32_t> PictureIdsOfGroup(const Game_PictureList& list, int32_t group) {
  // With layout by screen, the group is a copy of its prebuilt band.
  if (SystemLayoutByScreen()) return list.bandLists[BandOfGroup(group)];
  std::vector<int32_t> ids;
  if (PicturePriorityUsed && &list == &GamePictures) {
    for (int32_t id : PictureDrawOrder)
      if (InGroupRange(group, id)) ids.push_back(id);
  } else {
    for (const Game_Picture& p : list.pictures)
      if (InGroupRange(group, p.id)) ids.push_back(p.id);
  }
  return ids;
}

void EndPictureGroupDraw() {
  // Masking is switched off only when the mask layer exists.
  if (ScreenMask.MaskLayerCreated == 1) DxEnableMask(0);
}

void Game_PictureList::DrawAttached(const std::map<int32_t, int32_t>& carried, int32_t key, double x,
                                    double y, double zoom, int32_t value, bool draw) {
  std::vector<int32_t> ids;
  for (const auto& [id, mode] : carried)
    if (Find(id)) ids.push_back(id);
  // Every ID was just checked with Find, so the dereferences here see live pictures.
  std::stable_sort(ids.begin(), ids.end(), [this](int32_t a, int32_t b) {
    return ComparePictureDrawOrder(*Find(a), *Find(b));
  });
  for (int32_t id : ids) {
    Game_Picture* p = Find(id);
    p->attachX = x;
    p->attachY = y;
    p->attachZoom = zoom;
    p->attachMode = carried.at(id);
    // drawingAttached stays set only for the duration of this Draw call.
    p->drawingAttached = true;
    p->Draw(draw);
    p->drawingAttached = false;
    if (draw)
      p->attachedDraws[key] = {key, static_cast<int32_t>(std::trunc(x)), static_cast<int32_t>(std::trunc(y)),
                               value, static_cast<int32_t>(std::trunc(zoom))};
  }
}

int32_t Game_PictureList::FindIdAt(int32_t x, int32_t y, int32_t mode) {
  // Mode 0 ends on the last hit in ascending ID order. Mode 1 keeps the highest drawPriority, and
  // >= gives ties to the higher ID. Any other mode breaks at once and returns kNoPictureId.
  int32_t found = kNoPictureId;
  int32_t bestPriority = -2147483647;
  for (Game_Picture& p : pictures) {
    if (mode != 0 && mode != 1) break;
    if (!p.HitTest(x, y)) continue;
    if (mode == 0) {
      found = p.id;
    } else if (p.drawPriority >= bestPriority) {
      bestPriority = p.drawPriority;
      found = p.id;
    }
  }
  return found;
}

std::string GetPictureFileName(int32_t id) {
  const int32_t at = GamePictures.FindIndex(id);
  // FindIndex gives a lower bound, so both the bound and the ID are checked for an exact match.
  if (at >= static_cast<int32_t>(GamePictures.pictures.size()) || GamePictures.pictures[at].id != id)
    return "<<NotFound>>";
  const Game_Picture& p = GamePictures.pictures[at];
  return p.isText ? p.text.SourceText : p.sourceName;
}
