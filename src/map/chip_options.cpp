/*
 * Reads the "<<...>>" option block in front of a chip file name, makes filtered copies of chip
 * images cut into cells, and builds chip images from XY arrays. ParseChipFileOptions fills a
 * ChipFileOptions, and ApplyImageEffects turns its values into soft-image filters. The record owns
 * the resulting copy and its cell handles until a move, its destruction or the next apply.
 * BuildXYImage takes the name apart with ParseXYImageName and looks up as many as four arrays. It
 * then builds the image, cuts its cells and files them in ImageCache under XYImageCacheKey,
 * reusing an entry that ReleaseXYImage emptied.
 */
#include "map/chip_options.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/image_file_helpers.h"
#include "foundation/image_size_check.h"
#include "gamedata/processing_location.h"
#include "gamedata/xy_array.h"
#include "messages/message_table.h"
#include "platform/dx.h"

namespace {

// Largest XY image we build: four integer grids of this many cells are made for it.
constexpr int64_t kMaxXYImagePixels = int64_t{4096} * 4096;

// The decimal integer at `pos`: leading blanks, one sign, digits; no digits give 0, and the
// value is held to the int32 range.
int32_t ReadNumber(const std::string& s, size_t pos) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  int64_t v = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    // The cap of INT32_MAX + 1 stops v * 10 from overflowing on long digit runs and still lets
    // "-2147483648" reach INT32_MIN exactly; "99999999999" stops at the cap and is clamped to
    // INT32_MAX below.
    v = std::min<int64_t>(v * 10 + (s[pos++] - '0'), int64_t{INT32_MAX} + 1);
  }
  if (negative) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Only the first match of `key` counts, searched over the whole name; a missing key leaves `field`
// at the value it had.
void ReadOption(const std::string& name, const char* key, int32_t& field) {
  const size_t at = name.find(key);
  if (at != std::string::npos) field = ReadNumber(name, at + std::char_traits<char>::length(key));
}

void ReportChip(const wchar_t* message, const std::string& detail) {
  ReportError(true, GetMessageText(message), detail, FormatProcessingLocation(true));
}

// Only positive handles are deleted, so the placeholder 0 and failed negative results are passed
// over.
void DeleteHandles(const std::vector<int>& handles) {
  for (int h : handles)
    if (h > 0) DxDeleteImage(h);
}

}  // namespace

// The fields start at their defaults (effectImage -1, no cells), so the ReleaseEffect inside the
// assignment deletes nothing here.
ChipFileOptions::ChipFileOptions(ChipFileOptions&& other) noexcept { *this = std::move(other); }

ChipFileOptions& ChipFileOptions::operator=(ChipFileOptions&& other) noexcept {
  if (this == &other) return *this;
  // The copy this record owns is dropped first, or it would be lost when the other record's
  // handles are taken over.
  ReleaseEffect();
  offsetX = other.offsetX, offsetY = other.offsetY, hue = other.hue, saturation = other.saturation;
  brightness = other.brightness, scalePercent = other.scalePercent, blendMode = other.blendMode;
  opacity = other.opacity, blur = other.blur, lowLevel = other.lowLevel, highLevel = other.highLevel;
  effectImage = other.effectImage;
  effectCells = std::move(other.effectCells);
  sourceName = std::move(other.sourceName);
  // The source gives up its handles so its own destructor cannot delete the copy that now belongs
  // here.
  other.effectImage = -1;
  other.effectCells.clear();
  return *this;
}

ChipFileOptions::~ChipFileOptions() { ReleaseEffect(); }

void ChipFileOptions::ReleaseEffect() {
  // The cells are sub-images of the copy: each handle goes, the copy with them.
  for (size_t i = 1; i < effectCells.size(); ++i)
    if (effectCells[i] > 0) DxDeleteImage(effectCells[i]);
  // effectCells[0] is this same handle, which is why the loop above starts at 1: the copy is
  // deleted once.
  if (effectImage != -1) DxDeleteImage(effectImage);
  effectImage = -1;
  effectCells.clear();
}

// Offsets, opacity and blend mode do not count, so on their own they never cause a copy to be
// made.
bool ChipFileOptions::WantsEffect() const {
  return hue != 0 || saturation != 0 || brightness != 0 || blur != 0 || lowLevel != 0 || highLevel != 0 ||
         scalePercent != 100;
}

std::string ParseChipFileOptions(const std::string& name, ChipFileOptions& o, bool& hadOptions) {
  // The effect copy and sourceName are left alone. `hadOptions` is only ever set to true, so the
  // caller must clear it.
  o.offsetX = o.offsetY = o.hue = o.saturation = o.brightness = o.blur = o.lowLevel = o.highLevel = 0;
  o.scalePercent = 100;
  o.blendMode = -1;
  o.opacity = 255;
  if (name.size() < 2 || name.compare(0, 2, "<<") != 0) return name;
  hadOptions = true;
  ReadOption(name, "X+=", o.offsetX);
  ReadOption(name, "Y+=", o.offsetY);
  ReadOption(name, "OPA=", o.opacity);
  ReadOption(name, "MODE=", o.blendMode);
  ReadOption(name, "HUE=", o.hue);
  ReadOption(name, "SAT=", o.saturation);
  ReadOption(name, "BLI=", o.brightness);
  ReadOption(name, "BLR=", o.blur);
  // QUAT is checked after HALF, so a name holding both gets 25.
  if (name.find("HALF") != std::string::npos) o.scalePercent = 50;
  if (name.find("QUAT") != std::string::npos) o.scalePercent = 25;
  ReadOption(name, "LOW=", o.lowLevel);
  ReadOption(name, "HIGH=", o.highLevel);
  // The first '>' ends the block. For "<<X+=4>>a.png", close is 6, start is 8, and the answer is
  // "a.png".
  const size_t close = name.find('>');
  if (close == std::string::npos) return name;
  // The file name follows ">>"; a block cut short after its first ">" leaves none.
  const size_t start = close + 2;
  return start < name.size() ? name.substr(start) : std::string();
}

int EffectHueParameter(int32_t hue) {
  // 360180 is 180 plus a multiple of 360, so hue 0 gives 0 and every hue wraps into -180..179. For
  // example, 190 gives 360370 % 360 = 10, and 10 - 180 = -170. The fix-up on the next line handles
  // hues below -360180.
  int64_t h = (int64_t{hue} + 360180) % 360;
  if (h < 0) h += 360;
  return static_cast<int>(h - 180);
}

// Each level step is 25, so level 4 gives 100, any level of 10 or more gives 250, and negative
// levels give 0.
int LevelFilterCut(int32_t level) { return static_cast<int>(std::clamp<int64_t>(int64_t{level} * 25, 0, 250)); }

int LayerOpacity(int characterOpacity, int layerOpacity) {
  // The product is taken in int64 so large inputs cannot overflow. For example, 200 * 128 / 255
  // gives 100.
  return static_cast<int>(std::clamp<int64_t>(int64_t{characterOpacity} * layerOpacity / 255, 0, 255));
}

bool ApplyImageEffects(ChipFileOptions& o, const std::string& name, int columns, int rows) {
  // Any copy from an earlier call is dropped even when no effect is wanted now, so the layer goes
  // back to drawing from its cache entry.
  o.ReleaseEffect();
  if (!o.WantsEffect()) return false;
  // The name is recorded before loading, so it is set even when a later step fails.
  o.sourceName = name;
  // Game-data names keep to the game folder.
  std::string relative;
  if (!GamePathRelative(DataFolderPath + name, relative)) return false;
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(relative, bytes, ReadKind::kImage) || bytes.empty()) return false;
  // The size check runs on the raw bytes before any decode is tried.
  if (CheckImageBeforeDecode(name, bytes.data(), bytes.size()) != ImageSizeCheck::kAllowed) return false;
  const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
  if (soft < 0) return false;
  // Filters run in a fixed order: low level, high level, HSB, downscale, blur. Level 4 passes 155
  // here and 100 on the next line.
  if (o.lowLevel != 0) DxApplySoftImageFilter(soft, DX_FILTER_LEVEL, 0, 255 - LevelFilterCut(o.lowLevel), 50, 0, 255);
  if (o.highLevel != 0) DxApplySoftImageFilter(soft, DX_FILTER_LEVEL, LevelFilterCut(o.highLevel), 255, 150, 0, 255);
  if (o.hue != 0 || o.saturation != 0 || o.brightness != 0)
    DxApplySoftImageFilter(soft, DX_FILTER_HSB, 0, EffectHueParameter(o.hue), o.saturation, o.brightness);
  if (o.scalePercent == 50) DxApplySoftImageFilter(soft, DX_FILTER_DOWNSCALE, 2);
  if (o.scalePercent == 25) DxApplySoftImageFilter(soft, DX_FILTER_DOWNSCALE, 4);
  if (o.blur > 0) DxApplySoftImageFilter(soft, DX_FILTER_GAUSS, 8, static_cast<int>(std::min<int64_t>(int64_t{o.blur} * 100, INT32_MAX)));
  const int image = DxCreateImageFromSoftImage(soft);
  // The soft image is no longer needed once the drawable image exists. Nothing returns between its
  // creation and this line, so it is always freed.
  DxDeleteSoftImage(soft);
  // On failure effectImage stays -1 and effectCells stays empty.
  if (image <= 0) return false;
  o.effectImage = image;
  o.effectCells.push_back(image);
  int w = 0, h = 0;
  DxGetImageSize(image, &w, &h);
  // Zero or negative counts become 1, so the divisions below never divide by zero.
  const int cols = std::max(columns, 1), rws = std::max(rows, 1);
  const int cw = static_cast<int>(int64_t{w} * o.scalePercent / 100 / cols);
  const int ch = static_cast<int>(int64_t{h} * o.scalePercent / 100 / rws);
  // Cell i of the grid, counted row by row, lands at effectCells[i + 1].
  for (int r = 0; r < rws; ++r)
    for (int c = 0; c < cols; ++c) o.effectCells.push_back(DxCreateSubImage(c * cw, r * ch, cw, ch, image));
  return true;
}

bool ParseXYImageName(const std::string& name, XYImageName& out) {
  out = XYImageName{};
  size_t pos;
  // rfind from position 0 is a prefix test. The offsets 12 and 13 are the lengths of the two
  // prefixes, so pos starts at the first value.
  if (name.rfind("<XY_IMAGE/A=", 0) == 0) {
    pos = 12;
  } else if (name.rfind("<XYN_IMAGE/A=", 0) == 0) {
    out.byNumber = true;
    pos = 13;
  } else {
    return false;
  }
  // Each value runs to the next key; a value that runs to the end loses the closing ">".
  auto upTo = [&](const char* key, std::string& value) {
    const size_t next = name.find(key, pos);
    value = name.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    if (next == std::string::npos && !value.empty() && value.back() == '>') value.pop_back();
    // Adding 3 skips the three-character key that ends this value, so pos points at the next
    // value.
    pos = next == std::string::npos ? name.size() : next + 3;
    return next != std::string::npos;
  };
  // The chain stops at the first key that is missing. Later channels then stay empty and no size
  // is read, yet the name still counts as parsed. For "<XY_IMAGE/A=a/R=r/G=g/B=b/XSIZE=8>" the
  // four values are a, r, g and b, and width is 8.
  if (upTo("/R=", out.alpha) && upTo("/G=", out.red) && upTo("/B=", out.green)) {
    // min() picks whichever of '/' and '>' comes first, and gives npos only when neither is found.
    const size_t end = std::min(name.find('/', pos), name.find('>', pos));
    out.blue = name.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? name.size() : end;
    const size_t xs = name.find("/XSIZE=", pos), ys = name.find("/YSIZE=", pos);
    if (xs != std::string::npos) out.width = ReadNumber(name, xs + 7);
    if (ys != std::string::npos) out.height = ReadNumber(name, ys + 7);
  }
  return true;
}

namespace {

// An empty value means the channel was not given. By-number names parse the value as an integer.
const XYArray* FindChannel(const XYImageName& n, const std::string& value) {
  if (value.empty()) return nullptr;
  return n.byNumber ? FindXYArrayByNumber(ReadNumber(value, 0)) : FindXYArrayByName(value);
}

}  // namespace

// For example, name "<XY_IMAGE/A=a>" and id 3 give "<XY_IMAGE/A=a>ID3".
std::string XYImageCacheKey(const std::string& name, int characterId) {
  return name + "ID" + std::to_string(characterId);
}

void ReleaseXYImage(const std::string& key, int& layerImage) {
  if (layerImage == 0) return;
  // The cache entry that lists the image is emptied where it stands (its cells go with
  // it), so nothing keeps a deleted handle and the next build reuses the slot.
  const auto known = ImageCache.index.find(key);
  if (known != ImageCache.index.end() && known->second >= 0 &&
      static_cast<size_t>(known->second) < ImageCache.entries.size()) {
    ImageCacheEntry& old = ImageCache.entries[static_cast<size_t>(known->second)];
    // The entry is emptied only when its first handle is this very image. It stays in the index so
    // BuildXYImage can refill the slot.
    if (!old.handles.empty() && old.handles[0] == layerImage) {
      DeleteHandles(old.handles);
      old.handles.clear();
      layerImage = 0;
    }
  }
  // An image that no matching entry lists is deleted on its own.
  if (layerImage != 0) DxDeleteImage(layerImage);
  layerImage = 0;
}

int BuildXYImage(const std::string& name, int columns, int rows, int characterId, int& layerImage) {
  XYImageName n;
  // An unparsable name is reported, and the layer keeps its current image.
  if (!ParseXYImageName(name, n)) {
    ReportChip(L"[キャラチップ] エラー：以下のファイル名指定はできません！", name);
    return 0;
  }
  const std::string key = XYImageCacheKey(name, characterId);
  // The old image goes before the new one is built, so if a later step fails the layer is left
  // with 0.
  ReleaseXYImage(key, layerImage);

  const std::string* values[4] = {&n.alpha, &n.red, &n.green, &n.blue};
  const char letters[4] = {'A', 'R', 'G', 'B'};
  const XYArray* arrays[4];
  std::string missing;
  int64_t width = 0, height = 0;
  for (int i = 0; i < 4; ++i) {
    arrays[i] = FindChannel(n, *values[i]);
    // A channel that was given but not found is listed in the report and then built as if absent.
    if (!values[i]->empty() && !arrays[i]) {
      missing += std::string(1, letters[i]) + " = XY[" +
                 (n.byNumber ? std::to_string(ReadNumber(*values[i], 0)) : "\"" + *values[i] + "\"") + "]   ";
    }
    if (arrays[i]) {
      // Width is the outer size of the array and height is its longest inner row, each taken as
      // the largest over all channels found.
      width = std::max<int64_t>(width, static_cast<int64_t>(arrays[i]->size()));
      for (const auto& row : *arrays[i]) height = std::max<int64_t>(height, static_cast<int64_t>(row.size()));
    }
  }
  if (!missing.empty())
    ReportChip(L"[キャラチップ] <XY_IMAGE/..> または <XYN_IMAGE/..> で指定された次のXY配列が見つかりませんでした。", missing);
  if (n.width >= 1) width = n.width;
  if (n.height >= 1) height = n.height;

  // A size the kit cannot hold is a failed image, not four huge grids.
  const int64_t maxSide = DxGetMaxImageSize();
  int image = -1;
  // For example, 4096 x 4096 passes, but 5000 x 4000 is 20,000,000 cells, which is over the limit,
  // so image stays -1.
  if (width >= 1 && height >= 1 && width <= maxSide && height <= maxSide && width * height <= kMaxXYImagePixels) {
    PixelTable grids[4];
    for (int i = 0; i < 4; ++i) {
      if (arrays[i]) grids[i] = *arrays[i];
      else grids[i].assign(static_cast<size_t>(width), std::vector<int32_t>(static_cast<size_t>(height), i == 0 ? 255 : 0));
    }
    image = MakeGraphicFromPixelArrays(static_cast<int>(width), static_cast<int>(height), grids[0], grids[1], grids[2],
                                       grids[3]);
  }
  // This also catches a size rejected above, since image then stays -1. The name is cut to 250
  // characters for the message.
  if (image <= 0) {
    ReportError(true, FormatMessageText(GetMessageText(L"%s を読み込みましたが画像データにできませんでした"),
                                        name.substr(0, 250).c_str()),
                "", FormatProcessingLocation(true));
    return 0;
  }
  layerImage = image;

  ImageCacheEntry entry;
  entry.columns = std::max(columns, 1);
  entry.rows = std::max(rows, 1);
  entry.handles.push_back(image);
  int w = 0, h = 0;
  DxGetImageSize(image, &w, &h);
  // Integer division leaves edge pixels unused: 100 pixels across 3 columns gives cells 33 wide.
  const int cw = w / entry.columns, ch = h / entry.rows;
  for (int r = 0; r < entry.rows; ++r)
    for (int c = 0; c < entry.columns; ++c) entry.handles.push_back(DxCreateSubImage(c * cw, r * ch, cw, ch, image));
  const auto slot = ImageCache.index.find(key);
  // A slot that ReleaseXYImage emptied under this key is refilled; any other case appends a new
  // entry.
  if (slot != ImageCache.index.end() && slot->second >= 0 && static_cast<size_t>(slot->second) < ImageCache.entries.size() &&
      ImageCache.entries[static_cast<size_t>(slot->second)].handles.empty()) {
    // The entry of the image deleted above: replaced where it stands.
    ImageCache.entries[static_cast<size_t>(slot->second)] = std::move(entry);
  } else {
    // Entry 0 holds handle 0, so no real image ever sits at index 0, and DeleteHandles skips the
    // 0.
    if (ImageCache.entries.empty()) ImageCache.entries.emplace_back().handles.push_back(0);  // entry 0 names nothing
    ImageCache.entries.push_back(std::move(entry));
    ImageCache.index[key] = static_cast<int>(ImageCache.entries.size()) - 1;
  }
  return image;
}
