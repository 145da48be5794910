// Which fonts the text uses: the language's default font, the names of the four text slots
// and of the keyboard input's font, the font types of the quality setting and the text
// scale. Rebuilt by SetupFontsForLanguage (start-up, a return to the title, a loaded save);
// SetFontName applies one override of the running game, which the overrides keep.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/save_sync.h"

// The font-name overrides of the running game, kept with the saved game; a game reset
// clears them. Every save snapshot holds a copy (save/screen_sound_part.h).
struct FontOverrides {
  std::array<std::string, 5> FontNames;     // slots 0..4 (4: keyboard input); "" none
  std::array<int32_t, 5> FontSlotValues{};  // 1 set, 0 cleared, -1 name missing on older game data

  // Reads or writes the names in a save body: a count, then the names; five slots whatever
  // the count says, the slots past it cleared.
  void SyncNames(SaveSync& s);
};

struct FontSettings {
  std::string LanguageFontName;                               // the fall-back of every slot
  std::vector<std::string> SlotFontNames = std::vector<std::string>(4);
  std::string DefaultFontName;                                // slot 4, the keyboard input's font
  FontOverrides overrides;                                    // the running game's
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

// The fonts as the game data sets them for its language; the running game's overrides are
// left for the caller (a load clears them and applies the saved ones).
void SetupFontsForLanguage();
// Applies the override `name` for slot 0..4 (empty: back to the game's setting); always true.
bool SetFontName(int slot, const std::string& name);
