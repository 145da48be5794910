// Finding and loading a picture's source: the check a delayed show makes, the loader that
// goes through the picture image cache, and the private load that filters use.
//
// Every name that is opened passes the path rule, the name as given and every name its
// text codes expand to alike. The cache owns the images of its entries; an image built
// from XY arrays is owned by its picture alone and never enters the cache.

#include <algorithm>
#include <set>
#include <utility>

#include "display/screen.h"
#include "display/screen_sound_effects.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/image_file_helpers.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "gamedata/map_view.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_links.h"
#include "messages/message_table.h"
#include "picture/picture.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_list.h"
#include "picture/picture_movie.h"
#include "picture/picture_owned_images.h"
#include "platform/byte_source.h"
#include "platform/dx.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

namespace {

std::set<std::string> checkedNames;

const GameStateRegistrar kCheckedNamesReset{"picture checked names", [] { checkedNames.clear(); }};

bool BeginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string First250(const std::string& s) { return s.substr(0, std::min<size_t>(s.size(), 250)); }

// The detail texts of the load report.
const wchar_t* const kNotFound = L"%s が見つかりません";
const wchar_t* const kCodesInName = L"\\s[?]や\\cself[?]などの代入特殊文字を使って<～>が付くコマンド指定はできません！ %s";
const wchar_t* const kNotImageData = L"%s を読み込みましたが画像データにできませんでした";
const wchar_t* const kOutOfMemory = L"%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。";

void ReportLoadDetail(const wchar_t* detail, const std::string& value) {
  ReportError(true, GetMessageText(L"【ピクチャ表示】ファイル読み込みエラー"),
              FormatMessageText(GetMessageText(detail), value.c_str()), FormatProcessingLocation(false));
}

// The parent-folder report; true when the name is refused.
bool RefusedByPathRule(const std::string& name) {
  if (IsPathInsideGameFolder(name)) return false;
  ReportError(true, GetMessageText(L"上位フォルダ(../)のファイルにはアクセスできません。"), name,
              FormatProcessingLocation(false));
  return true;
}

// The name with its text codes expanded in the context of the running event.
std::string Expanded(const std::string& name) {
  const EventLocation at = CurrentEventLocation(false);
  return DecodeTextCodes(ExpandTextCodes(name, at.mapEventId, at.commonEventId, LiveMapView.mapId, false, GetPictureFileName));
}

// A file that was found: its bytes, or, for a movie, the file opened to be read as the movie
// plays, from the game folder or an archive (a movie may be a hundred megabytes: read whole,
// it would hold the frame that shows it).
struct FoundFile {
  std::vector<uint8_t> bytes;
  std::unique_ptr<DxByteSource> stream;
};

// Whether a file is there, found by reading it (its bytes kept) or, for a movie, by opening
// it. A file over its limit or damaged is reported by the read (ReportedByRead).
BoundedReadResult FileExists(const std::string& name, FoundFile& found) {
  found.stream.reset();
  const std::string path = DataFolderPath + name;
  if (IsVideoFileName(path)) return OpenGameFileToStream(path, ReadKind::kMovie, found.stream);
  return ReadGameFileResult(path, found.bytes);
}

// Finds the file of a name, trying its expanded form when the name itself is missing. The
// name becomes the form that was found and `found` holds its contents, so that the loader does
// not read it again. False after a report (refused, missing, too large or damaged).
bool FindFile(std::string& name, FoundFile& found) {
  const bool allowed = IsPathInsideGameFolder(name);
  if (allowed) {
    const BoundedReadResult read = FileExists(name, found);
    if (read == BoundedReadResult::kRead) return true;
    if (ReportedByRead(read)) return false;
  }
  std::string expanded = Expanded(name);
  if (expanded != name) {
    if (RefusedByPathRule(expanded)) return false;
    const BoundedReadResult read = FileExists(expanded, found);
    if (read == BoundedReadResult::kRead) {
      name = std::move(expanded);
      return true;
    }
    if (ReportedByRead(read)) return false;
  } else if (RefusedByPathRule(name)) {
    return false;
  }
  expanded = Expanded(expanded);
  if (SystemBasicByte(35) == 0 && BeginsWith(expanded, "<"))
    ReportLoadDetail(kCodesInName, First250(expanded));
  else
    ReportLoadDetail(kNotFound, First250(expanded));
  return false;
}

// A kit image (or movie) of a file that was found, made of what FindFile found (taken); -1
// after the report.
int MakeImageOfFile(const std::string& path, FoundFile& file) {
  int image = -1;
  // A file refused by a bound (its size, its header, a movie's frames) has been reported as
  // such: no second report of memory.
  bool reported = false;
  std::vector<uint8_t>& found = file.bytes;
  if (file.stream != nullptr) {
    // A movie (FindFile opens every one to be read as it plays).
    CheckPathLength(path.c_str());
    image = PictureMovieOpenSource(std::move(file.stream), path, &reported);
  } else {
    image = ImageOfGameFileBytes(path, found, &reported);
    std::vector<uint8_t>().swap(found);
  }
  if (image == -1 || image == 0) {
    if (!reported) ReportLoadDetail(kOutOfMemory, First250(path));
    return -1;
  }
  return image;
}

void ReportDivisions(int32_t dX, int32_t dY, int32_t w, int32_t h, const std::string& detail,
                     const std::string& location) {
  ReportError(true,
              FormatMessageText(GetMessageText(L"分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d"),
                                dX, dY, w, h),
              detail, location);
}

// The cells of an image, row by row; each lies inside the image.
std::vector<int32_t> CutCells(int32_t image, int32_t w, int32_t h, int32_t dX, int32_t dY) {
  std::vector<int32_t> cells;
  const int32_t cw = w / dX, ch = h / dY;
  cells.reserve(static_cast<size_t>(dX) * static_cast<size_t>(dY));
  for (int32_t r = 0; r < dY; ++r)
    for (int32_t c = 0; c < dX; ++c) cells.push_back(DxCreateSubImage(c * cw, r * ch, cw, ch, image));
  return cells;
}

// Starts a freshly loaded movie from its beginning at the game's music volume.
void StartLoadedMovie(Game_Picture& p, int32_t image, const std::string& path) {
  p.isMovie = IsVideoFileName(path) ? 1 : 0;
  p.movieLoop = -1;
  if (PictureMoviePlay(image) == -1) return;
  PictureMovieSeek(image, 0);
  PictureMoviePlay(image);
  PictureMovieSetVolume(image, LoadedMovieKitVolume(LiveSystemSlots.value[SystemSlots::kBgmVolumeBase]));
  p.movieLoop = (path.find("_loop.") != std::string::npos || path.find("_LOOP.") != std::string::npos) ? 1 : 0;
  p.moviePosition = 0;
  p.moviePlaying = 1;
  p.movieVolume = 100;
  p.movieSpeed = 100;
}

void TakeEntry(Game_Picture& p, const PictureImageEntry& e, int32_t dX, int32_t dY) {
  // An entry made with too many divisions holds one cell of the whole image.
  if (e.imageHandle > 0 && e.cellHandles.size() == 1) dX = dY = 1;
  p.imageHandle = e.imageHandle;
  p.previousCellHandles = p.cellHandles;
  p.cellHandles = e.cellHandles;
  p.widthFrom = p.width;
  p.heightFrom = p.height;
  p.imageWidth = e.imageWidth;
  p.imageHeight = e.imageHeight;
  p.width = e.cellWidth;
  p.height = e.cellHeight;
  p.isMovie = (e.kindBits & 1) != 0 ? 1 : 0;
  p.movieLoop = (e.kindBits & 2) != 0 ? 1 : 0;
  p.shapeKind = -1;
  p.shapeFilled = 1;
  p.divisionsX = dX;
  p.divisionsY = dY;
}

// A copy of a capture that the cache entry owns (the capture makes its image anew each time).
int32_t CopyOfCapture(int32_t soft) { return soft == -1 ? -1 : DxCreateImageFromSoftImage(soft); }

}  // namespace

int32_t LoadedMovieKitVolume(int32_t masterPercent) {
  const int64_t v = std::clamp<int64_t>(masterPercent, 0, 100);
  const int64_t left = 100 - v;
  return static_cast<int32_t>(std::clamp<int64_t>(10000 - left * left * left / 100, 0, 10000));
}

bool Game_Picture::CheckSourceFile(std::string& name) {
  if (checkedNames.count(name) != 0) return true;
  if (BeginsWith(name, "<")) return true;
  FoundFile found;
  if (!FindFile(name, found)) return false;
  checkedNames.insert(name);
  return true;
}

bool Game_Picture::LoadSource(const std::string& givenName, int32_t divisionsAcross, int32_t divisionsDown) {
  std::string name = givenName;
  int32_t dX = std::max(divisionsAcross, 1);
  int32_t dY = std::max(divisionsDown, 1);
  PictureImageEntry* found = name.empty() ? nullptr : FindPictureImage(name, dX, dY);
  if (found != nullptr && !BeginsWith(name, "<")) {
    TakeEntry(*this, *found, dX, dY);
    return true;
  }
  int32_t image = -1;
  bool xyImage = false;
  std::string path = DataFolderPath + name;
  if (name == "<SCREENSHOT>") {
    if (found != nullptr && Screen.captures.ScreenCapturedThisFrame != 0) {
      TakeEntry(*this, *found, dX, dY);
      return true;
    }
    image = CopyOfCapture(Screen.captures.handles.ScreenCaptureSoftImage);
    found = nullptr;
  } else if (name == "<MAP_SCREENSHOT>") {
    if (found != nullptr && Screen.captures.MapCapturedThisFrame != 0) {
      TakeEntry(*this, *found, dX, dY);
      return true;
    }
    if (Screen.captures.handles.MapCaptureImage == -1) {
      CaptureScreenSoundImage(Screen.captures, 1);
      Screen.captures.RetakeMapCapture();
    }
    image = CopyOfCapture(Screen.captures.handles.MapCaptureSoftImage);
    found = nullptr;
  } else if (BeginsWith(name, "<XY_IMAGE/") || BeginsWith(name, "<XYN_IMAGE/")) {
    image = MakeGraphicFromPixelArrays(xyWidth, xyHeight, xyAlpha, xyRed, xyGreen, xyBlue);
    if (image == -1) {
      ReportLoadDetail(kNotImageData, First250(name));
      return false;
    }
    xyImage = true;
  } else if (!BeginsWith(name, "<")) {
    FoundFile file;
    if (!FindFile(name, file)) return false;
    path = DataFolderPath + name;
    image = MakeImageOfFile(path, file);
    if (image == -1) return false;
    // An expanded name may already have its entry.
    if (name != givenName) {
      if (PictureImageEntry* e = FindPictureImage(name, dX, dY)) {
        DxCloseHandle(image);
        TakeEntry(*this, *e, dX, dY);
        return true;
      }
    }
  }

  StartLoadedMovie(*this, image, path);
  int32_t w = 0, h = 0;
  if (image > 0) DxGetImageSize(image, &w, &h);
  if (xyImage) {
    // The picture owns the image and its cells alone: no cache entry holds them.
    if (dX > w || dY > h) {
      ReportDivisions(dX, dY, w, h, name, FormatProcessingLocation(false));
      dX = dY = 1;
    }
    ReleaseOwnImages();
    sourceKind = 3;
    PictureImageEntry own;
    own.imageHandle = image;
    own.imageWidth = w;
    own.imageHeight = h;
    own.cellWidth = w / dX;
    own.cellHeight = h / dY;
    own.cellHandles = CutCells(image, w, h, dX, dY);
    AdoptOwnedImage(image);
    for (int32_t c : own.cellHandles) AdoptOwnedImage(c);
    TakeEntry(*this, own, dX, dY);
    return true;
  }
  if (found != nullptr) {
    // A name that yields no image, loaded again: the entry keeps its (empty) image.
    TakeEntry(*this, *found, dX, dY);
    return true;
  }
  PictureImageEntry entry;
  entry.name = name;
  entry.divisionsX = dX;
  entry.divisionsY = dY;
  entry.kindBits = (isMovie == 1 ? 1 : 0) | (movieLoop == 1 ? 2 : 0);
  entry.imageHandle = image;
  entry.imageWidth = w;
  entry.imageHeight = h;
  // A name that yields no image has nothing to divide: no report.
  if (image > 0 && (dX > w || dY > h)) {
    ReportDivisions(dX, dY, w, h, name, FormatProcessingLocation(false));
    dX = dY = 1;
  }
  entry.cellWidth = w / dX;
  entry.cellHeight = h / dY;
  if (image > 0) entry.cellHandles = CutCells(image, w, h, dX, dY);
  AddPictureImage(entry);
  TakeEntry(*this, PictureImageCache.back(), dX, dY);
  return true;
}

bool Game_Picture::LoadSourceUncached(int32_t divisionsAcross, int32_t divisionsDown, const std::string& givenName) {
  std::string name = givenName;
  FoundFile file;
  if (!FindFile(name, file)) return false;
  const std::string path = DataFolderPath + name;
  const int32_t image = MakeImageOfFile(path, file);
  if (image == -1) return false;
  int32_t dX = std::max(divisionsAcross, 1), dY = std::max(divisionsDown, 1);
  int32_t w = 0, h = 0;
  DxGetImageSize(image, &w, &h);
  if (dX > w || dY > h) {
    ReportDivisions(dX, dY, w, h, FormatProcessingLocation(false), "");
    dX = dY = 1;
  }
  // The private image and its cells belong to the picture; the kind of its source stays.
  imageHandle = image;
  previousCellHandles = cellHandles;
  cellHandles = CutCells(image, w, h, dX, dY);
  AdoptOwnedImage(image);
  for (int32_t c : cellHandles) AdoptOwnedImage(c);
  widthFrom = width;
  heightFrom = height;
  imageWidth = w;
  imageHeight = h;
  width = w / dX;
  height = h / dY;
  isMovie = IsVideoFileName(path) ? 1 : 0;
  shapeKind = -1;
  shapeFilled = 1;
  divisionsX = dX;
  divisionsY = dY;
  return true;
}
