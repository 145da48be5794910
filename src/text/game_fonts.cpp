#include "text/game_fonts.h"

#include <algorithm>
#include <filesystem>

#include "foundation/game_files.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "platform/dx.h"
#include "text/font_family_names.h"
#include "text/font_settings.h"
#include "text/glyph_cache.h"
#include "text/icon_list.h"

namespace {

bool FontFileName(const std::string& name) {
  const std::string lower = ToLowerAscii(name);
  for (const char* ext : {".ttf", ".otf", ".ttc"}) {
    const size_t n = std::char_traits<char>::length(ext);
    if (lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0) return true;
  }
  return false;
}

}  // namespace

void RegisterGameFonts() {
  DetectedFontNames.clear();
  const std::string folder = ResolveGameFilePath(DataFolderPath + "Font/");
  if (folder.empty()) return;
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    if (e.is_regular_file(ec) && FontFileName(e.path().filename().string())) files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    if (DxAddFontFile(file) != 0) continue;
    for (const std::wstring& name : ReadFontFamilyNames(file)) {
      const std::string utf8 = WstringToUtf8Safe(name);
      if (std::find(DetectedFontNames.begin(), DetectedFontNames.end(), utf8) == DetectedFontNames.end())
        DetectedFontNames.push_back(utf8);
    }
  }
}

void RemoveGameFonts() {
  ClearGlyphCache();
  DxRemoveAddedFonts();
  DetectedFontNames.clear();
}

void ReloadTextResources() {
  ClearGlyphCache();
  LoadIconList();
}

void StartTextSubsystem() {
  RegisterGameFonts();
  SetupFontsForLanguage();
  IconFolderPath = "Icon/";
  LoadIconList();
}
