// Which fonts the text uses: the language's default font, the names of the four text slots,
// the font types of the quality setting and the text scale. Rebuilt by SetupFontsForLanguage
// (start-up, a loaded save); SetFontName applies one override of the running game.
#pragma once

#include <array>
#include <string>
#include <vector>

struct FontSettings {
  std::string LanguageFontName;                               // the fall-back of every slot
  std::vector<std::string> SlotFontNames = std::vector<std::string>(4);
  std::array<int, 4> SlotCharsets{7, 7, 7, 7};                // always UTF-8
  int FontTypePlain = 34;                                     // kit font types when a request
  int FontTypeEdged = 35;                                     //   follows the quality setting
  int FontAntialias = 0;                                      // 1 anti-aliased by default
  int TextScale = 100;                                        // 200: rendered at half size, drawn doubled
  int TextCodePage = 65001;
};
extern FontSettings TextFonts;

// Family names found in the game's own font files at start-up.
extern std::vector<std::string> DetectedFontNames;

// The fall-back chain of face names for a language byte (remainder 100); empty for 8 to 99.
const std::vector<std::string>& LanguageFontChain(int language);

void SetupFontsForLanguage();
// Applies the override `name` for slot 0..4 (empty: back to the game's setting); always true.
bool SetFontName(int slot, const std::string& name);
