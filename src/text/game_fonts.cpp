/*
 * Registers the data folder's font files with the kit and gathers their family names into
 * DetectedFontNames. Files that exist on disk are added by path, and their names are read from the
 * file. Fonts only inside a packed game are read into memory and added under the names parsed from
 * their bytes. StartTextSubsystem runs the text steps in a fixed order: the old-text flags, the
 * game fonts, the language fonts, then the icon list.
 */
#include "text/game_fonts.h"

#include <algorithm>

#include "display/screen.h"
#include "foundation/game_files.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "platform/dx.h"
#include "text/font_family_names.h"
#include "text/font_settings.h"
#include "text/glyph_cache.h"
#include "text/icon_list.h"

namespace {

// Matches the extension without regard to case and requires at least one character before it, so a
// file named just ".ttf" is skipped.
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
  const std::string folder = DataFolderPath + "Font/";
  auto detected = [](const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
      const std::string utf8 = WstringToUtf8Safe(name);
      // Names from several files are merged into DetectedFontNames without duplicates.
      if (std::find(DetectedFontNames.begin(), DetectedFontNames.end(), utf8) == DetectedFontNames.end())
        DetectedFontNames.push_back(utf8);
    }
  };
  for (const std::string& name : ListGameFolderFiles(folder)) {
    if (!FontFileName(name)) continue;
    const std::string onDisk = ResolveGameFilePath(folder + name);
    if (!onDisk.empty()) {
      // Only a zero return counts as added, so DetectedFontNames lists only fonts the kit
      // accepted.
      if (DxAddFontFile(onDisk) == 0) detected(ReadFontFamilyNames(onDisk));
      continue;
    }
    // A packed game's font: held in memory under the family names its name table gives.
    std::vector<uint8_t> bytes;
    // A failed read or an empty file skips that font.
    if (!ReadGameFile(folder + name, bytes, ReadKind::kFont) || bytes.empty()) continue;
    const std::vector<std::wstring> families = FamilyNamesFromData(bytes.data(), bytes.size());
    std::vector<std::string> utf8;
    for (const std::wstring& family : families) utf8.push_back(WstringToUtf8Safe(family));
    // The parsed names are handed to the kit as UTF-8 together with the bytes. The same names, as
    // wide strings, are what get recorded.
    if (DxAddFontFromMemory(std::move(bytes), utf8) == 0) detected(families);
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
  ApplyOldTextFlags();  // the data's version is known now
  RegisterGameFonts();
  SetupFontsForLanguage();
  IconFolderPath = "Icon/";
  LoadIconList();
}
