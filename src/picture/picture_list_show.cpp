// Showing, copying and applying effects over ranges of picture IDs.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "picture/picture_list.h"
#include "foundation/error_report.h"
#include "gamedata/map_view.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"

namespace {

std::array<int32_t, 4> CurrentLocation() {
  const EventLocation at = CurrentEventLocation(false);
  // A show records its map, map event, common event and line.
  return {LiveMapView.mapId, at.mapEventId, at.commonEventId, at.line};
}

void ReportPictureLimit() {
  // The warning about too many pictures, with the limit as its detail: a show stops before
  // the count a save can hold (see docs/departures.md).
  ReportError(true,
              GetMessageText(L"[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！　クラッシュの危険性があります！"),
              "32767", FormatProcessingLocation(false));
}

// Snapshot lists have no global draw order to invalidate.
void MarkOrderDirty(const Game_PictureList& list) {
  if (&list == &GamePictures) PictureDrawOrderDirty = true;
}

}  // namespace

void Game_PictureList::ShowRange(int32_t fromId, int32_t toId, const PictureShowRequest& request,
                                 ShowKind kind) {
  const int64_t span = static_cast<int64_t>(toId) - fromId;
  // The warning does not stop the show. When toId is below fromId, span is negative and the loop
  // sets up no picture.
  if (std::llabs(span) >= 10000)
    ReportError(true,
                GetMessageText(L"[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！　クラッシュの危険性があります！"),
                std::to_string(fromId) + " - " + std::to_string(toId), FormatProcessingLocation(false));
  // IDs are ascending and unique, so ID fromId+k belongs at start+k once the missing ones before
  // it are inserted. Example: for [3,7] and a show of 5..7, start is 1; 5 goes in at 1, 6 at 2,
  // and 7 is found at 3.
  const int64_t start = FindIndex(fromId);
  for (int64_t k = 0; k <= span; ++k) {
    count = static_cast<int32_t>(pictures.size());
    const int32_t id = static_cast<int32_t>(fromId + k);
    const int64_t at = start + k;
    if (at >= static_cast<int64_t>(pictures.size()) || pictures[at].id != id) {
      // Growth stops at kMaxPictureCount so the save's 16-bit count can hold the list.
      if (pictures.size() >= static_cast<size_t>(kMaxPictureCount)) {
        ReportPictureLimit();
        break;
      }
      pictures.emplace(pictures.begin() + at);
      pictures[at].id = id;
    }
    Game_Picture& p = pictures[at];
    switch (kind) {
      case ShowKind::kImage: p.Setup(request.source, request.show, request.delay, request.relative, 0); break;
      case ShowKind::kSized: p.Setup(request.source, request.show, request.delay, request.relative, 4); break;
      case ShowKind::kCorners:
        p.SetupCorners(request.source, request.show, request.delay, request.relative, kOpShowCorners);
        break;
      case ShowKind::kText: p.SetupText(request.source, request.show, request.delay, request.relative); break;
    }
    p.showLocation = CurrentLocation();
  }
  // Inserts shift positions, so the sampled index is rebuilt once after the loop.
  RebuildIndex();
  MarkOrderDirty(*this);
}

void Game_PictureList::Show(int32_t fromId, int32_t toId, const PictureShowRequest& request, bool sized) {
  ShowRange(fromId, toId, request, sized ? ShowKind::kSized : ShowKind::kImage);
}

void Game_PictureList::ShowCorners(int32_t fromId, int32_t toId, const PictureShowRequest& request) {
  ShowRange(fromId, toId, request, ShowKind::kCorners);
}

void Game_PictureList::ShowText(int32_t fromId, int32_t toId, const PictureShowRequest& request) {
  ShowRange(fromId, toId, request, ShowKind::kText);
}

void Game_PictureList::ApplyEffect(int32_t fromId, int32_t toId, int32_t kind, int32_t value1,
                                   int32_t value2, int32_t value3, int32_t frames, int32_t delay) {
  // value1 is the source ID, and kind 16 also erases the source.
  if (kind == 15 || kind == 16) {
    CopyRange(fromId, toId, value1, kind == 16);
    return;
  }
  const size_t start = static_cast<size_t>(FindIndex(fromId));
  // These two kinds set maskUse to 1 or 0 on every picture in the range, filtering by ID to the
  // end of the list.
  if (kind == 1001 || kind == 1002) {
    for (size_t i = start; i < pictures.size(); ++i)
      if (pictures[i].id >= fromId && pictures[i].id <= toId) pictures[i].maskUse = kind == 1001 ? 1 : 0;
    return;
  }
  // All other kinds reach only existing pictures, walking from the lower bound while the ID is at
  // most toId.
  for (size_t i = start; i < pictures.size() && pictures[i].id <= toId; ++i)
    pictures[i].ApplyEffect(kind, value1, value2, value3, frames, delay);
}

void Game_PictureList::CopyRange(int32_t fromId, int32_t toId, int32_t sourceId, bool erase) {
  if (pictures.empty()) return;
  // The clamp keeps the index inside the list, so the ID check below reads a real slot.
  lastFoundIndex = std::min(FindIndex(sourceId), static_cast<int32_t>(pictures.size()) - 1);
  RebuildIndex();
  MarkOrderDirty(*this);
  if (pictures[lastFoundIndex].id != sourceId || (sourceId == fromId && sourceId == toId)) return;
  // The source is copied by value, because the erase and the inserts below move or remove it.
  const Game_Picture original = pictures[lastFoundIndex];
  if (erase) {
    pictures[lastFoundIndex].RestoreUnfilteredImage();
    pictures.erase(pictures.begin() + lastFoundIndex);
    RebuildIndex();
  }
  // Every copy lands at its sorted place, counting upward from fromId.
  const int64_t n = std::llabs(static_cast<int64_t>(toId) - fromId) + 1;
  const auto location = CurrentLocation();
  for (int64_t k = 0; k < n; ++k) {
    const int64_t wanted = static_cast<int64_t>(fromId) + k;
    // Counting stops rather than wrap past the largest int32 ID.
    if (wanted > INT32_MAX) break;
    const int32_t id = static_cast<int32_t>(wanted);
    const int32_t at = FindIndex(id);
    if (at < static_cast<int32_t>(pictures.size()) && pictures[at].id == id) {
      // An existing target gives up its unfiltered image and its own images before it is
      // overwritten.
      pictures[at].RestoreUnfilteredImage();
      pictures[at].ReleaseOwnImages();
      pictures[at] = original;
    } else {
      if (pictures.size() >= static_cast<size_t>(kMaxPictureCount)) {
        ReportPictureLimit();
        break;
      }
      pictures.insert(pictures.begin() + at, original);
    }
    Game_Picture& copy = pictures[at];
    copy.id = id;
    copy.showLocation = location;
    // A copy that carries a filtered image gets its own working copy remade.
    if (copy.filteredImage != -1) copy.RemakeFilteredCopy();
    // The index is rebuilt after every insert so the next FindIndex starts from fresh samples.
    RebuildIndex();
  }
}
