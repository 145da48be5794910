// Images a game computes itself: the "<XY_IMAGE/" and "<XYN_IMAGE/" names give four XY
// arrays (alpha, red, green, blue, each indexed [x][y]) that are copied into the picture's
// pixel grids; the loader then makes the kit image from the grids.
//
// A size above the renderer's largest image side leaves the grids empty, so the load fails
// with its report instead of building grids of billions of cells. Channel values are held
// to 0..255.
#include <algorithm>
#include <cstdlib>

#include "picture/picture.h"
#include "foundation/error_report.h"
#include "gamedata/processing_location.h"
#include "gamedata/xy_array.h"
#include "messages/message_table.h"
#include "platform/dx.h"

namespace {

struct XYPart {
  bool given = false;
  std::string text;
};

// The part after sep, searched from `from`; its text ends before the first of `ends`. The
// start of the next search comes back in `next` (index 2 when sep is missing).
XYPart ReadPart(const std::string& name, const char* sep, size_t from, std::initializer_list<const char*> ends,
                size_t& next) {
  XYPart part;
  const size_t at = name.find(sep, std::min(from, name.size()));
  if (at == std::string::npos) {
    next = 2;
    return part;
  }
  const size_t start = at + std::char_traits<char>::length(sep);
  next = start;
  size_t end = name.size();
  for (const char* e : ends) end = std::min(end, name.find(e, start));
  part.text = name.substr(start, end - start);
  // A part that runs to the end of the name leaves the name's closing ">" out.
  if (end == name.size() && !part.text.empty() && part.text.back() == '>') part.text.pop_back();
  part.given = !part.text.empty();
  return part;
}

int32_t ReadSize(const std::string& name, const char* sep, size_t from) {
  const size_t at = name.find(sep, std::min(from, name.size()));
  if (at == std::string::npos) return 0;
  return std::atoi(name.c_str() + at + std::char_traits<char>::length(sep));
}

const XYArray* Lookup(const XYPart& part, bool byName) {
  if (!part.given) return nullptr;
  return byName ? FindXYArrayByName(part.text) : FindXYArrayByNumber(std::atoi(part.text.c_str()));
}

// The array's first w x h cells, held to 0..255; a missing array gives the default.
std::vector<std::vector<int32_t>> Grid(const XYArray* array, int32_t w, int32_t h, int32_t fallback) {
  std::vector<std::vector<int32_t>> grid(static_cast<size_t>(w), std::vector<int32_t>(static_cast<size_t>(h), 0));
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) {
      if (array == nullptr) {
        grid[x][y] = fallback;
      } else if (static_cast<size_t>(x) < array->size() && static_cast<size_t>(y) < (*array)[x].size()) {
        grid[x][y] = std::clamp((*array)[x][y], 0, 255);
      }
    }
  return grid;
}

}  // namespace

void Game_Picture::BuildXYImage(const std::string& name, bool byName) {
  sourceKind = 3;
  size_t next = 0;
  // A part also ends where the sizes begin, so that "<XY_IMAGE/A=/XSIZE=8>" gives no A.
  const XYPart a = ReadPart(name, "/A=", 0, {"/R=", "/XSIZE=", "/YSIZE="}, next);
  const XYPart r = ReadPart(name, "/R=", next, {"/G=", "/XSIZE=", "/YSIZE="}, next);
  const XYPart g = ReadPart(name, "/G=", next, {"/B=", "/XSIZE=", "/YSIZE="}, next);
  const XYPart b = ReadPart(name, "/B=", next, {"/", ">"}, next);
  const int32_t sizeX = ReadSize(name, "/XSIZE=", next);
  const int32_t sizeY = ReadSize(name, "/YSIZE=", next);

  const XYPart* parts[4] = {&a, &r, &g, &b};
  const char* channels[4] = {"A", "R", "G", "B"};
  const XYArray* arrays[4];
  std::string missing;
  for (int i = 0; i < 4; ++i) {
    arrays[i] = Lookup(*parts[i], byName);
    if (!parts[i]->given || arrays[i] != nullptr) continue;
    missing += std::string(channels[i]) + " = XY[";
    missing += byName ? "\"" + parts[i]->text + "\"" : std::to_string(std::atoi(parts[i]->text.c_str()));
    missing += "]   ";
  }
  if (!missing.empty())
    ReportError(true,
                GetMessageText(L"[ピクチャ表示] <XY_IMAGE/..> または <XYN_IMAGE/..> で指定された次のXY配列が見つかりませんでした。"),
                missing, FormatProcessingLocation(false));

  int64_t w = sizeX, h = sizeY;
  if (w < 1) {
    w = 0;
    for (const XYArray* arr : arrays)
      if (arr != nullptr) w = std::max<int64_t>(w, static_cast<int64_t>(arr->size()));
  }
  if (h < 1) {
    h = 0;
    for (const XYArray* arr : arrays)
      if (arr != nullptr)
        for (const auto& row : *arr) h = std::max<int64_t>(h, static_cast<int64_t>(row.size()));
  }
  const int64_t largest = DxGetMaxImageSize();
  if (w > largest || h > largest) w = h = 0;  // the load then fails with its report
  xyWidth = static_cast<int32_t>(w);
  xyHeight = static_cast<int32_t>(h);
  xyAlpha = Grid(arrays[0], xyWidth, xyHeight, 255);
  xyRed = Grid(arrays[1], xyWidth, xyHeight, 0);
  xyGreen = Grid(arrays[2], xyWidth, xyHeight, 0);
  xyBlue = Grid(arrays[3], xyWidth, xyHeight, 0);
}
