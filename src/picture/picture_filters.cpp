// Image filters on a picture's private working copy, and the images a picture owns.
#include <algorithm>

#include "picture/picture.h"
#include "picture/picture_filter_params.h"
#include "picture/picture_owned_images.h"
#include "platform/dx.h"
#include "platform/dx_image_target.h"
#include "sound_input/game_ini_settings.h"

namespace {

// The software mode's working copy of a file picture: the file loaded again, privately, with
// cells of its own; the cached image and cells wait for the filters' removal.
void MakeReloadedCopy(Game_Picture& p, int32_t dX, int32_t dY) {
  const int32_t original = p.imageHandle;
  const std::vector<int32_t> originalCells = p.cellHandles;
  const int32_t cutWidth = p.width, cutHeight = p.height;
  if (!p.LoadSourceUncached(dX, dY, p.sourceName)) return;
  // A loaded file is a still image: it becomes a target of its own pixels for the filters.
  DxMakeImageTarget(p.imageHandle);
  p.originalImage = original;
  p.originalCellHandles = originalCells;
  p.filteredImage = p.imageHandle;
  if (p.hasCut) {
    p.width = cutWidth;
    p.height = cutHeight;
  }
}

}  // namespace

void Game_Picture::ApplyFilter(const std::vector<int32_t>& entry) {
  if (shapeKind >= 0 || isText) return;
  if (sourceKind == 1 && capturePending == 1) {
    pendingFilters.push_back(entry);
    return;
  }
  MakeFilteredImage();
  if (filteredImage == -1) return;
  const KitFilterCall call = KitFilterOfEntry(entry);
  if (call.filter != 0)
    DxApplyImageFilter(imageHandle, call.filter, call.params[0], call.params[1], call.params[2],
                       call.params[3], call.params[4]);
}

void Game_Picture::MakeFilteredImage() {
  const int32_t dX = isSized ? 3 : divisionsX;
  const int32_t dY = isSized ? 3 : divisionsY;
  if (filteredImage != -1) return;
  if (imageHandle <= 0 || imageWidth <= 0 || imageHeight <= 0 || dX <= 0 || dY <= 0) return;
  const bool software = GameIni.SoftModeFlag != 0;
  if (software && sourceKind < 1 && shapeKind < 0) {
    MakeReloadedCopy(*this, dX, dY);
    return;
  }
  // Drawn as it is into a copy of its own; in the software mode a capture or an XY-array
  // image gets a copy without alpha, in which its transparent parts turn opaque black.
  const int32_t copy = DxCreateRenderTarget(imageWidth, imageHeight, software ? 0 : 1);
  if (copy <= 0) return;
  const int32_t target = DxGetRenderTarget();
  DxSetRenderTarget(copy);
  DxSetBlendMode(0, 255);
  DxSetDrawTint(255, 255, 255);
  DxDrawImage(0, 0, imageHandle, 1);
  DxSetRenderTarget(target);
  AdoptOwnedImage(copy);
  filteredImage = copy;
  originalImage = imageHandle;
  originalCellHandles = cellHandles;
  imageHandle = copy;
  cellHandles.clear();
  for (int32_t r = 0; r < dY; ++r) {
    for (int32_t c = 0; c < dX; ++c) {
      int32_t cell;
      if (!hasCut) {
        cell = DxCreateSubImage(c * width, r * height, width, height, imageHandle);
      } else {
        const int32_t x0 = static_cast<int32_t>(static_cast<int64_t>(imageWidth) * c / dX);
        const int32_t x1 = static_cast<int32_t>(static_cast<int64_t>(imageWidth) * (c + 1) / dX);
        const int32_t y0 = static_cast<int32_t>(static_cast<int64_t>(imageHeight) * r / dY);
        const int32_t y1 = static_cast<int32_t>(static_cast<int64_t>(imageHeight) * (r + 1) / dY);
        cell = DxCreateSubImage(x0, y0, x1 - x0, y1 - y0, imageHandle);
      }
      AdoptOwnedImage(cell);
      cellHandles.push_back(cell);
    }
  }
}

void Game_Picture::DropFilteredImage() {
  if (filteredImage == -1) return;
  for (int32_t h : cellHandles) ReleaseOwnedImage(h);
  ReleaseOwnedImage(filteredImage);
  imageHandle = originalImage;
  cellHandles = originalCellHandles;
  filteredImage = -1;
  originalImage = -1;
  originalCellHandles.clear();
}

void Game_Picture::RestoreUnfilteredImage() {
  DropFilteredImage();
  appliedFilters.clear();
}

void Game_Picture::ReleaseOwnImages() {
  if (sourceKind != 3) return;
  ReleaseOwnedImage(imageHandle);
  for (int32_t h : cellHandles) ReleaseOwnedImage(h);
  // Forgotten at once: a later release or copy must not see them again.
  imageHandle = 0;
  cellHandles.clear();
}

void Game_Picture::RemakeFilteredCopy() {
  if (filteredImage == -1) return;
  // Let go of the working copy that came with the copy; the picture it came from keeps it.
  DropFilteredImage();
  for (const auto& entry : appliedFilters) ApplyFilter(entry);
}
