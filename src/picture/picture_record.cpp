// The picture record: construction, defaults, copies and the images a record holds.
#include <algorithm>
#include <cmath>

#include "picture/picture.h"
#include "picture/picture_owned_images.h"



// Reset is given a record that has only default member values. The id is set after it because
// Reset assigns a default PictureFields over every base member, id included.
Game_Picture::Game_Picture() {
  Reset();
  id = -1;
}

// Sets the fields back to their defaults but keeps a fixed set of members: delayed strings, corner
// starts, drawn corners, cell handles, filters, sprite characters, attach data, XY colour arrays
// and the text renderer. Each is moved aside, the whole PictureFields base is assigned a default,
// and each is moved back.
void Game_Picture::Reset() {
  // A source kind of 3 means the record holds images of its own. They are released here, while
  // sourceKind still reads 3, because the default assignment below wipes it.
  if (sourceKind == 3) ReleaseOwnImages();
  std::vector<std::vector<std::string>> keptStrings = std::move(delayedStringArgs);
  std::array<double, 4> keptCornerXFrom = cornerXFrom, keptCornerYFrom = cornerYFrom;
  auto keptCorners = drawnCorners;
  std::vector<int32_t> keptCells = std::move(cellHandles), keptPrevCells = std::move(previousCellHandles),
                       keptOrigCells = std::move(originalCellHandles);
  auto keptApplied = std::move(appliedFilters), keptPending = std::move(pendingFilters);
  auto keptNext = std::move(spriteCharactersNext), keptChars = std::move(spriteCharacters);
  auto keptMeasure = std::move(attachMeasureKeys);
  auto keptAttached = std::move(attachedDraws);
  auto kA = std::move(xyAlpha), kR = std::move(xyRed), kG = std::move(xyGreen), kB = std::move(xyBlue);
  TextRenderer keptText = std::move(text);
  // One assignment resets every base member. The members kept above survive only because they were
  // moved out first.
  static_cast<PictureFields&>(*this) = PictureFields{};
  delayedStringArgs = std::move(keptStrings);
  cornerXFrom = keptCornerXFrom;
  cornerYFrom = keptCornerYFrom;
  drawnCorners = keptCorners;
  cellHandles = std::move(keptCells);
  previousCellHandles = std::move(keptPrevCells);
  originalCellHandles = std::move(keptOrigCells);
  appliedFilters = std::move(keptApplied);
  pendingFilters = std::move(keptPending);
  spriteCharactersNext = std::move(keptNext);
  spriteCharacters = std::move(keptChars);
  attachMeasureKeys = std::move(keptMeasure);
  attachedDraws = std::move(keptAttached);
  xyAlpha = std::move(kA);
  xyRed = std::move(kR);
  xyGreen = std::move(kG);
  xyBlue = std::move(kB);
  text = std::move(keptText);
}

// Collects every positive handle the record refers to, sorted and with duplicates removed. Retain
// and release then touch each image once, even when two fields hold the same handle; for example
// {5, 0, 5, -1, 7} gives {5, 7}.
std::vector<int32_t> Game_Picture::HeldHandles() const {
  std::vector<int32_t> handles;
  auto add = [&](int32_t h) {
    if (h > 0) handles.push_back(h);
  };
  add(imageHandle);
  add(previousImageHandle);
  add(filteredImage);
  add(originalImage);
  for (int32_t h : cellHandles) add(h);
  for (int32_t h : previousCellHandles) add(h);
  for (int32_t h : originalCellHandles) add(h);
  std::sort(handles.begin(), handles.end());
  handles.erase(std::unique(handles.begin(), handles.end()), handles.end());
  return handles;
}

void Game_Picture::RetainOwned() const {
  for (int32_t h : HeldHandles()) RetainOwnedImage(h);
}

void Game_Picture::ReleaseOwnedReferences() {
  for (int32_t h : HeldHandles()) ReleaseOwnedImage(h);
}

Game_Picture::~Game_Picture() { ReleaseOwnedReferences(); }

Game_Picture::Game_Picture(const Game_Picture& other) : PictureFields(other) { RetainOwned(); }

Game_Picture& Game_Picture::operator=(const Game_Picture& other) {
  if (this == &other) return *this;
  // The other's images are retained before this record's are released. An image that both records
  // hold therefore never drops to zero references in between.
  other.RetainOwned();
  ReleaseOwnedReferences();
  static_cast<PictureFields&>(*this) = other;
  return *this;
}

namespace {
// A moved-from record holds no images any more.
void ForgetHandles(PictureFields& p) {
  // imageHandle and previousImageHandle use 0 for no image, while filteredImage and originalImage
  // use -1.
  p.imageHandle = p.previousImageHandle = 0;
  p.filteredImage = p.originalImage = -1;
  p.cellHandles.clear();
  p.previousCellHandles.clear();
  p.originalCellHandles.clear();
}
}  // namespace

// The handles pass to this record with no change in reference counts. ForgetHandles then clears
// them in the moved-from record, so its destructor releases nothing.
Game_Picture::Game_Picture(Game_Picture&& other) noexcept : PictureFields(std::move(other)) {
  ForgetHandles(other);
}

Game_Picture& Game_Picture::operator=(Game_Picture&& other) noexcept {
  if (this == &other) return *this;
  ReleaseOwnedReferences();
  static_cast<PictureFields&>(*this) = std::move(other);
  ForgetHandles(other);
  return *this;
}

// Returns the value shown now by a change running from `from` to `target`, linear in the frames
// left. For example, target 100, from 0, 30 of 60 frames left gives 100 + (0 - 100) * 30 / 60 =
// 50. The sum is done in 64 bits, and a total below 1 counts as 1.
int32_t Game_Picture::ShownInt(int32_t target, int32_t from) const {
  if (framesLeft <= 0) return target;
  const int64_t left = framesLeft;
  const int64_t total = std::max<int64_t>(1, framesTotal);
  return static_cast<int32_t>(target + (static_cast<int64_t>(from) - target) * left / total);
}

double Game_Picture::ShownDouble(double target, double from) const {
  if (framesLeft <= 0) return target;
  return target + (from - target) * framesLeft / std::max(1, framesTotal);
}

// 100 percent is no shift; 150 gives trunc(50 * 2.55) = 127.
int32_t ColourShiftOfPercent(int32_t percent) {
  return static_cast<int32_t>(std::trunc((percent - 100) * 2.55));
}
