#include "foundation/image_file_helpers.h"
#include "foundation/game_state_reset.h"

#include <algorithm>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "foundation/format_text.h"
#include "foundation/message_lookup.h"
#include "platform/dx.h"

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

enum class Lookup { ok, invalidName, notFound };

// The decoded image of a file, through the cache. softImage is -1 when the file was
// found but cannot be decoded.
Lookup DecodedImage(const std::string& name, int& softImage) {
  const std::string relative = RelativePath(name);
  if (!PathAllowed(name, relative)) return Lookup::invalidName;
  const std::string fullPath = GameFolder + relative;
  const std::string key = ToLowerAscii(name);

  softImage = -1;
  bool cached = false;
  auto it = std::find_if(ImageFileCache.begin(), ImageFileCache.end(),
                         [&](const ImageFileCacheEntry& e) { return e.key == key; });
  if (it != ImageFileCache.end()) {
    softImage = it->softImage;
    cached = softImage != -1;
    ImageFileCache.erase(it);
  }
  if (!cached) {
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(fullPath, bytes, ReadKind::kImage)) {
      ReportNotFound(name);
      return Lookup::notFound;
    }
    softImage = bytes.empty() ? -1 : DxLoadSoftImage(bytes.data(), bytes.size());
  }
  if (ImageFileCache.size() >= kImageFileCacheSize) {
    if (ImageFileCache.front().softImage != -1) DxDeleteSoftImage(ImageFileCache.front().softImage);
    ImageFileCache.erase(ImageFileCache.begin());
  }
  ImageFileCache.push_back({key, softImage});
  return Lookup::ok;
}

// The decoded image of a file and its size; notFound too when the file cannot be decoded.
Lookup SizedImage(const std::string& name, int& softImage, int& width, int& height) {
  const Lookup found = DecodedImage(name, softImage);
  if (found != Lookup::ok) return found;
  if (softImage == -1 || DxGetSoftImageSize(softImage, &width, &height) != 0) return Lookup::notFound;
  return Lookup::ok;
}

// The largest side the renderer can hold: tables never grow past it.
bool SizeAllowed(int width, int height) {
  const int most = DxGetMaxImageSize();
  return width >= 1 && height >= 1 && width <= most && height <= most;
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
  int soft = -1, width = 0, height = 0;
  const Lookup found = SizedImage(name, soft, width, height);
  if (found == Lookup::invalidName) return "<InvalidFileName>";
  if (found == Lookup::notFound) return "<NotFound>";
  return std::string(IntToText(width)) + "\n" + IntToText(height);
}

std::string GetImageFilePixel(int x, int y, const std::string& name) {
  int soft = -1, width = 0, height = 0;
  const Lookup found = SizedImage(name, soft, width, height);
  if (found == Lookup::invalidName) return "<<InvalidFileName>>";
  if (found == Lookup::notFound) return "<<NotFound>>";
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
  std::string answer;
  const std::string relative = RelativePath(name);
  // The name passes the path rules before any folder is made for it.
  std::string normal;
  if (!PathAllowed(name, relative) || !GamePathRelative(relative, normal)) {
    answer = "<<InvalidFileName>>";
  } else {
    // Written with "/" between folders: a "\\" in the name separates folders too.
    MakeFoldersForPath(normal, GameFolder);
    answer = DxSaveSoftImagePng(GameFolder + normal, soft) == -1 ? "<<SaveFailed>>" : "1";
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
