// The image codes of the string command: one pixel of an image file, its size, all its
// pixels loaded into XY arrays (one per channel), and a PNG file written from XY arrays.
// The file work is the foundation's (image_file_helpers.h); here are the code syntax, the
// choice of arrays and the result texts.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "foundation/image_file_helpers.h"
#include "gamedata/xy_array.h"
#include "gamedata/xy_files.h"
#include "interpreter/hidden_code_params.h"
#include "interpreter/hidden_codes.h"
#include "interpreter/hidden_codes_data_to_xy.h"

namespace {

constexpr size_t kNoKeyStart = 2;  // where a key is searched when the one before is absent
constexpr std::array<const char*, 4> kChannelKeys = {"/A=", "/R=", "/G=", "/B="};
constexpr std::array<const char*, 4> kChannelLines = {"\nA = ", "\nR = ", "\nG = ", "\nB = "};
enum Channel { kAlpha = 0, kRed = 1, kGreen = 2, kBlue = 3 };

size_t LiteralLength(HiddenCode code) { return std::strlen(HiddenCodeLiteral(code)); }

// The four channel values and where the "/B=" value begins (byte 2 without one).
struct Channels {
  std::array<bool, 4> given{};
  std::array<std::string, 4> value;
  size_t blueStart = kNoKeyStart;
};

// The end of the "/B=" value: ">>" when loading; when saving, a "/" before that ">>".
size_t BlueEnd(const std::string& text, size_t start, bool saving) {
  const size_t marker = text.find(">>", start);
  if (saving) {
    const size_t slash = text.find('/', start);
    if (slash != std::string::npos && (marker == std::string::npos || slash < marker)) return slash;
  }
  return marker == std::string::npos ? text.size() : marker;
}

// The end of a value whose next key is absent: a later key, or where a "/B=" value would
// end, so that neither another channel nor the file name joins a name.
size_t EndWithoutNextKey(const std::string& text, size_t start, size_t channel, bool saving) {
  size_t end = BlueEnd(text, start, saving);
  for (size_t later = channel + 2; later < kChannelKeys.size(); ++later)
    end = std::min(end, text.find(kChannelKeys[later], start));
  return end;
}

Channels ReadChannels(const std::string& text, bool saving) {
  Channels c;
  size_t from = kNoKeyStart;
  for (size_t i = 0; i < kChannelKeys.size(); ++i) {
    const size_t at = text.find(kChannelKeys[i], from);
    if (at == std::string::npos) {
      from = kNoKeyStart;
      continue;
    }
    const size_t start = at + std::strlen(kChannelKeys[i]);
    size_t end = text.size();
    if (i + 1 < kChannelKeys.size()) {
      const size_t next = text.find(kChannelKeys[i + 1], start);
      end = next != std::string::npos ? next : EndWithoutNextKey(text, start, i, saving);
    } else {
      end = BlueEnd(text, start, saving);
      c.blueStart = start;
    }
    c.given[i] = true;
    c.value[i] = text.substr(start, end - start);
    from = start;
  }
  return c;
}

// The file name after the first ">>" from the "/B=" value on; empty when there is none.
std::string FileAfterChannels(const std::string& text, const Channels& c) {
  const size_t marker = text.find(">>", c.blueStart);
  return marker == std::string::npos ? std::string() : text.substr(marker + 2);
}

// One channel's XY array by number or by name.
struct ChannelArray {
  bool named;
  std::string value;
  int32_t Number() const { return HiddenNumberAt(value, 0); }
  bool Exists() const { return named ? XYArrayExistsByName(value) : XYArrayExistsByNumber(Number()); }
  XYArray* Find() const { return named ? FindXYArrayByName(value) : FindXYArrayByNumber(Number()); }
  XYArray& Emptied() const {
    if (named) ResizeXYRowsByName(value, 0);
    else ResizeXYRowsByNumber(Number(), 0);
    return *Find();
  }
  // "XY[3]" or "XY["name"]".
  std::string Shown() const { return named ? "XY[\"" + value + "\"]" : "XY[" + std::to_string(Number()) + "]"; }
};

std::string GetImageArgb(Game_EventInterpreter&, const std::string& text) {
  const size_t literal = LiteralLength(HiddenCode::kGetImageArgb);
  const int32_t x = HiddenNumberAt(text, literal);
  const size_t yKey = text.find("/Y=", literal);
  if (yKey == std::string::npos) return "<<ERROR>> Missing \"/Y=\"";
  const int32_t y = HiddenNumberAt(text, yKey + 3);
  const size_t marker = text.find(">>", yKey + 2);
  if (marker == std::string::npos) return "<<ERROR>> Missing \">>\"";
  return GetImageFilePixel(x, y, text.substr(marker + 2));
}

std::string GetImageSize(Game_EventInterpreter&, const std::string& text) {
  return GetImageFileSize(text.substr(LiteralLength(HiddenCode::kGetImageSize)));
}

std::string LoadImageToXy(Game_EventInterpreter&, const std::string& text) {
  const size_t literal = LiteralLength(HiddenCode::kLoadImageToXy);
  const char form = literal < text.size() ? text[literal] : '\0';
  if (form != 'N' && form != '/') return "<<Error>> Invalid Code <<LOAD_IMAGE_TO_XY?";
  const Channels c = ReadChannels(text, false);
  const std::string file = FileAfterChannels(text, c);
  if (file.empty()) return "<<NotFound>>";
  std::string lines;
  std::array<PixelTable, 4> scratch;
  std::array<PixelTable*, 4> tables{};
  for (size_t i = 0; i < tables.size(); ++i) {
    if (!c.given[i]) continue;
    const ChannelArray array{form == 'N', c.value[i]};
    if (!array.Exists()) lines += kChannelLines[i] + ("New " + array.Shown() + " created.");
  }
  for (size_t i = 0; i < tables.size(); ++i)
    tables[i] = c.given[i] ? &ChannelArray{form == 'N', c.value[i]}.Emptied() : &scratch[i];
  return LoadImageFileToXY(*tables[kAlpha], *tables[kRed], *tables[kGreen], *tables[kBlue], file) + lines;
}

std::string SavePngFromXy(Game_EventInterpreter&, const std::string& text) {
  const size_t literal = LiteralLength(HiddenCode::kSavePngFromXy);
  const char form = literal < text.size() ? text[literal] : '\0';
  if (form != 'N' && form != '/') return "0 <<Error>> Invalid Code <<SAVE_PNG_FROM_XY?>>  ?=N or / ";
  const Channels c = ReadChannels(text, true);
  int32_t width = HiddenKeyNumber(text, "/XSIZE=", -1, c.blueStart);
  int32_t height = HiddenKeyNumber(text, "/YSIZE=", -1, c.blueStart);
  const std::string file = FileAfterChannels(text, c);
  if (file.empty()) return "<<NotFound>>";
  std::string lines;
  std::array<PixelTable*, 4> tables{};
  int rows = 0;
  int cells = 0;
  for (size_t i = 0; i < tables.size(); ++i) {
    if (!c.given[i]) continue;
    const ChannelArray array{form == 'N', c.value[i]};
    tables[i] = array.Find();
    if (!tables[i]) {
      lines += kChannelLines[i] + (array.Shown() + " does not exist.");
      continue;
    }
    rows = std::max(rows, array.named ? GetXYArrayRowCountByName(array.value) : GetXYArrayRowCountByNumber(array.Number()));
    cells = std::max(cells, array.named ? GetXYArrayWidthByName(array.value) : GetXYArrayWidthByNumber(array.Number()));
  }
  if (width <= -1) width = rows;
  if (height <= -1) height = cells;
  // An absent colour channel is written as 0, an absent alpha channel as 255; the writer
  // refuses a size it cannot hold before it touches any table.
  return SavePngFromXY(width, height, tables[kAlpha], tables[kRed], tables[kGreen], tables[kBlue], file) + lines;
}

}  // namespace

void RegisterXyHiddenCodes() {
  RegisterHiddenCode(HiddenCode::kGetImageArgb, GetImageArgb);
  RegisterHiddenCode(HiddenCode::kGetImageSize, GetImageSize);
  RegisterHiddenCode(HiddenCode::kLoadImageToXy, LoadImageToXy);
  RegisterHiddenCode(HiddenCode::kSavePngFromXy, SavePngFromXy);
  RegisterHiddenCode(HiddenCode::kDataToXy, PerformDataToXy);
}
