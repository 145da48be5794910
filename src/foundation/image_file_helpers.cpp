#include "foundation/image_file_helpers.h"
#include "foundation/game_state_reset.h"

#include <algorithm>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_folder_walk.h"
#include "foundation/image_size_check.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "foundation/format_text.h"
#include "foundation/message_lookup.h"
#include "platform/dx.h"
#include "platform/dx_image_header.h"
#include "platform/dx_png_encode.h"

std::vector<ImageFileCacheEntry> ImageFileCache;

namespace {

// The path from the game folder: "../" names the game folder itself, anything else
// lies in the data folder.
std::string RelativePath(const std::string& name) {
  if (name.size() >= 3 && (name.compare(0, 3, "../") == 0 || name.compare(0, 3, "..\\") == 0))
    return name.substr(3);
  return DataFolderName + name;
}

bool PathAllowed(const std::string& name, const std::string& relative) {
  if (IsSafeRelativePath(relative)) return true;
  ReportOutsideGameFolder(name);
  return false;
}

void ReportNotFound(const std::string& name) {
  if (name.empty()) return;
  std::string message = LookUpMessage(L"■LoadGraphic error:以下のファイルが見つかりません");
  message += "\n";
  message += LookUpMessage(L"　※このままプレイを続行すると強制終了の恐れがあります");
  ReportError(true, message,
              FormatMessageText(LookUpMessage(L"■エラー:「%s」が見つかりません\n"), name.c_str()),
              ProcessingLocation(false));
}

// tooLarge: the header gives a size past the bounds (reported); nothing was decoded.
enum class Lookup { ok, invalidName, notFound, tooLarge };

// The file's bytes by its name (already past the path rules); a missing file is reported
// (a file over its limit or damaged by the read itself).
Lookup FileBytes(const std::string& name, const std::string& relative, std::vector<uint8_t>& bytes) {
  if (const BoundedReadResult read = ReadGameFileResult(GameFolder + relative, bytes, ReadKind::kImage);
      read != BoundedReadResult::kRead) {
    if (!ReportedByRead(read)) ReportNotFound(name);
    return Lookup::notFound;
  }
  return Lookup::ok;
}

// Takes the entry of a name out of the cache (to be put back as the most recent); a new
// entry when the name is not cached.
ImageFileCacheEntry TakeCached(const std::string& name) {
  const std::string key = ToLowerAscii(name);
  auto it = std::find_if(ImageFileCache.begin(), ImageFileCache.end(),
                         [&](const ImageFileCacheEntry& e) { return e.key == key; });
  if (it == ImageFileCache.end()) return ImageFileCacheEntry{key};
  ImageFileCacheEntry entry = *it;
  ImageFileCache.erase(it);
  return entry;
}

// Puts an entry back as the most recent, dropping the least recent one past the cache's size.
void Remember(const ImageFileCacheEntry& entry) {
  if (ImageFileCache.size() >= kImageFileCacheSize) {
    if (ImageFileCache.front().softImage != -1) DxDeleteSoftImage(ImageFileCache.front().softImage);
    ImageFileCache.erase(ImageFileCache.begin());
  }
  ImageFileCache.push_back(entry);
}

// The size from the header of the file's bytes; 0 x 0 when the header gives none.
void ReadHeaderSize(const std::vector<uint8_t>& bytes, ImageFileCacheEntry& entry) {
  if (DxReadImageHeader(bytes.data(), bytes.size(), &entry.width, &entry.height) != 0) entry.width = entry.height = 0;
}

// The decoded image of a file, through the cache. softImage is -1 when the file was
// found but cannot be decoded. The size is checked from the header before decoding.
Lookup DecodedImage(const std::string& name, int& softImage) {
  const std::string relative = RelativePath(name);
  if (!PathAllowed(name, relative)) return Lookup::invalidName;
  ImageFileCacheEntry entry = TakeCached(name);
  Lookup answer = Lookup::ok;
  if (entry.softImage == -1) {
    std::vector<uint8_t> bytes;
    const Lookup read = FileBytes(name, relative, bytes);
    if (read != Lookup::ok) return read;
    ReadHeaderSize(bytes, entry);
    const ImageSizeCheck check = CheckImageBeforeDecode(name, bytes.data(), bytes.size());
    if (check == ImageSizeCheck::kTooLarge) answer = Lookup::tooLarge;
    if (check == ImageSizeCheck::kAllowed) entry.softImage = DxLoadSoftImage(bytes.data(), bytes.size());
  }
  softImage = entry.softImage;
  Remember(entry);
  return answer;
}

// The decoded image of a file and its size; notFound too when the file cannot be decoded.
Lookup SizedImage(const std::string& name, int& softImage, int& width, int& height) {
  const Lookup found = DecodedImage(name, softImage);
  if (found != Lookup::ok) return found;
  if (softImage == -1 || DxGetSoftImageSize(softImage, &width, &height) != 0) return Lookup::notFound;
  return Lookup::ok;
}

// The largest side the renderer can hold and the decoded-image budget: tables never grow
// past them.
bool SizeAllowed(int64_t width, int64_t height) {
  const int64_t most = MaxDecodedImageSide();
  return width >= 1 && height >= 1 && width <= most && height <= most && width * height <= MaxDecodedImagePixels();
}

void GrowTable(PixelTable& table, int width, int height) {
  if (table.size() < static_cast<size_t>(width)) table.resize(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    auto& row = table[static_cast<size_t>(x)];
    if (row.size() < static_cast<size_t>(height)) row.resize(static_cast<size_t>(height), 0);
  }
}

int32_t Cell(const PixelTable* table, int x, int y, int32_t absent) {
  return table ? (*table)[static_cast<size_t>(x)][static_cast<size_t>(y)] : absent;
}

// Fills the soft image from the tables (grown to cover it first).
void FillSoftImage(int soft, int width, int height, PixelTable* alpha, PixelTable* red,
                   PixelTable* green, PixelTable* blue) {
  for (PixelTable* t : {alpha, red, green, blue})
    if (t) GrowTable(*t, width, height);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      DxSetSoftImagePixel(soft, x, y, Cell(red, x, y, 0), Cell(green, x, y, 0), Cell(blue, x, y, 0),
                          Cell(alpha, x, y, 255));
    }
  }
}

}  // namespace

std::string GetImageFileSize(const std::string& name) {
  // From the header alone: nothing is decoded, however large the image says it is.
  const std::string relative = RelativePath(name);
  if (!PathAllowed(name, relative)) return "<InvalidFileName>";
  ImageFileCacheEntry entry = TakeCached(name);
  if (entry.softImage == -1 && entry.width < 1) {
    std::vector<uint8_t> bytes;
    if (FileBytes(name, relative, bytes) != Lookup::ok) return "<NotFound>";
    ReadHeaderSize(bytes, entry);
  }
  Remember(entry);
  if (entry.width < 1 || entry.height < 1) return "<NotFound>";
  return std::to_string(entry.width) + "\n" + std::to_string(entry.height);
}

std::string GetImageFilePixel(int x, int y, const std::string& name) {
  int soft = -1, width = 0, height = 0;
  const Lookup found = SizedImage(name, soft, width, height);
  if (found == Lookup::invalidName) return "<<InvalidFileName>>";
  if (found != Lookup::ok) return "<<NotFound>>";
  if (x < 0 || x >= width || y < 0 || y >= height)
    return std::string("<<X_Y_Over>> maxX=") + IntToText(width) + "/maxY=" + IntToText(height);
  int r = 0, g = 0, b = 0, a = 0;
  DxGetSoftImagePixel(soft, x, y, &r, &g, &b, &a);
  return std::string(IntToText(a)) + "\n" + IntToText(r) + "\n" + IntToText(g) + "\n" + IntToText(b);
}

std::string LoadImageFileToXY(PixelTable& alpha, PixelTable& red, PixelTable& green,
                              PixelTable& blue, const std::string& name) {
  int soft = -1, width = 0, height = 0;
  const Lookup found = SizedImage(name, soft, width, height);
  if (found == Lookup::invalidName) return "<<InvalidFileName>>";
  if (found == Lookup::tooLarge) return "<<SizeError>>";
  if (found == Lookup::notFound) return "<<NotFound>>";
  if (width < 1 || height < 1) return "1";
  if (!SizeAllowed(width, height)) return "<<SizeError>>";
  for (PixelTable* t : {&alpha, &red, &green, &blue}) GrowTable(*t, width, height);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      int r = 0, g = 0, b = 0, a = 0;
      DxGetSoftImagePixel(soft, x, y, &r, &g, &b, &a);
      red[static_cast<size_t>(x)][static_cast<size_t>(y)] = r;
      green[static_cast<size_t>(x)][static_cast<size_t>(y)] = g;
      blue[static_cast<size_t>(x)][static_cast<size_t>(y)] = b;
      alpha[static_cast<size_t>(x)][static_cast<size_t>(y)] = a;
    }
  }
  return "1";
}

std::string SavePngFromXY(int width, int height, PixelTable* alpha, PixelTable* red,
                          PixelTable* green, PixelTable* blue, const std::string& name) {
  if (!SizeAllowed(width, height)) return "<<SizeError>>";
  const int soft = DxCreateSoftImage(width, height);
  if (soft == -1) return "<<CantCreateMemoryImage>>";
  FillSoftImage(soft, width, height, alpha, red, green, blue);
  const char* answer = nullptr;
  const std::string relative = RelativePath(name);
  // The name passes the path rules before any folder is made for it.
  std::string normal;
  if (!PathAllowed(name, relative) || !GamePathRelative(relative, normal)) {
    answer = "<<InvalidFileName>>";
  } else {
    // Written whole or not at all, through the game folder's walk: the missing folders are
    // made, and a link on the way or the game's own data as the target is refused.
    std::vector<uint8_t> png;
    const WalkOutcome written = DxEncodeSoftImagePng(soft, &png) == -1
                                    ? WalkOutcome::kFailed
                                    : WriteGameFolderFile(normal, png, FolderMaking::kMakeMissing);
    if (written == WalkOutcome::kDone) {
      answer = "1";
    } else if (written == WalkOutcome::kOutside || written == WalkOutcome::kLink ||
               written == WalkOutcome::kProtected) {
      ReportOutsideGameFolder(name);
      answer = "<<InvalidFileName>>";
    } else {
      answer = "<<SaveFailed>>";
    }
  }
  DxDeleteSoftImage(soft);
  return answer;
}

int MakeGraphicFromPixelArrays(int width, int height, PixelTable& alpha, PixelTable& red,
                               PixelTable& green, PixelTable& blue) {
  if (!SizeAllowed(width, height)) return -1;
  const int soft = DxCreateSoftImage(width, height);
  if (soft == -1) return -1;
  FillSoftImage(soft, width, height, &alpha, &red, &green, &blue);
  const int image = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return image;
}

void ClearImageFileCacheForTest() {
  for (const auto& e : ImageFileCache)
    if (e.softImage != -1) DxDeleteSoftImage(e.softImage);
  ImageFileCache.clear();
}

namespace {
const GameStateRegistrar kImageFileCacheReset{"image file cache", [] {
  ClearImageFileCacheForTest();
}};
}  // namespace
