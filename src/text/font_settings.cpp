/*
 * Holds the global font state TextFonts and builds it from the basic settings.
 * SetupFontsForLanguage picks a language font from a fall-back chain, fills the four slot names
 * from it where they are empty, and sets the font types from the quality byte. SetFontName then
 * layers one override of the running game on top, using LanguageFontName as its fall-back, so it
 * relies on the setup having run. Both clear the glyph cache, because cached handles are keyed by
 * slot rather than by face name. Two reset hooks clear the whole settings with the game data, and
 * only the overrides with the game state.
 */
#include "text/font_settings.h"

#include "foundation/game_state_reset.h"
#include "gamedata/basic_settings.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_sound_save.h"
#include "platform/dx.h"
#include "text/glyph_cache.h"

FontSettings TextFonts;
std::vector<std::string> DetectedFontNames;

namespace {

// A byte field that is missing from the settings, or whose pointer is null, reads as 0.
int BasicByte(size_t i) {
  const int8_t* field = i < GameBasicSettings.byteFields.size() ? GameBasicSettings.byteFields[i] : nullptr;
  return field ? *field : 0;
}

// The game's own font name of slot 0..3 (basic-settings texts 3 to 6).
std::string BasicFontName(int slot) {
  // Slots 0..3 map to text fields 3..6. A missing field gives an empty name, which
  // SetupFontsForLanguage later replaces with the language font.
  const size_t i = size_t(3 + slot);
  const std::string* text = i < GameBasicSettings.textFields.size() ? GameBasicSettings.textFields[i] : nullptr;
  return text ? *text : std::string();
}

bool Installed(const std::string& name, int charset) { return DxIsFontInstalled(name, charset) != 0; }

}  // namespace

const std::vector<std::string>& LanguageFontChain(int language) {
  static const std::vector<std::string> kJapanese{"Yu Gothic UI", "Meiryo", "MS Gothic"};
  static const std::vector<std::string> kKorean{"Malgun Gothic", "Batang", "Gulim", "Malgun Gothic"};
  static const std::vector<std::string> kTraditional{"Microsoft JhengHei", "微軟正黑體", "PMingLiu", "新細明體",
                                                     "Microsoft JhengHei"};
  static const std::vector<std::string> kSimplified{"Microsoft YaHei", "黑体", "SimHei", "KaiTi", "楷体",
                                                    "SimSun", "宋体", "SimSun-ExtB", "中易宋体",
                                                    "Microsoft YaHei"};
  static const std::vector<std::string> kWestern5{"Tahoma", "Segoe UI", "Times New Roman", "MS Serif", "System",
                                                  "Arial"};
  static const std::vector<std::string> kWestern6{"Segoe UI", "Times New Roman", "MS Serif", "Arial"};
  static const std::vector<std::string> kNone;
  const int l = language % 100;  // negative bytes stay negative: Japanese
  // Here l is language modulo 100. Values 0 and 1, and every negative remainder, pick the Japanese
  // chain. For example, 105 gives 5 (the Western list of six names), and -3 stays -3 (Japanese).
  if (l <= 1) return kJapanese;
  switch (l) {
    case 2: return kKorean;
    case 3: return kTraditional;
    case 4: return kSimplified;
    case 5: return kWestern5;
    case 6:
    case 7: return kWestern6;
    default: return kNone;
  }
}

void SetupFontsForLanguage() {
  TextFonts.SlotFontNames.resize(4);
  for (int slot = 0; slot < 4; ++slot) TextFonts.SlotFontNames[slot] = BasicFontName(slot);
  DxSetDefaultFontSize(10);
  DxSetDefaultFontThickness(5);
  // Basic byte 17 chooses the chain. With an empty chain (remainder 8..99), LanguageFontName keeps
  // its earlier value, which is empty after a reset.
  const std::vector<std::string>& chain = LanguageFontChain(BasicByte(17));
  if (!chain.empty()) {
    // The first installed name of the chain; the last one is taken unchecked.
    size_t i = 0;
    while (i + 1 < chain.size() && !Installed(chain[i], -1)) ++i;
    // If only "Meiryo" of the Japanese chain is installed, i stops at 1. If none is installed, i
    // reaches 2 and "MS Gothic" is used anyway.
    TextFonts.LanguageFontName = chain[i];
  }
  TextFonts.TextCodePage = 65001;
  // Empty slot names from the basic settings take the language font.
  for (std::string& name : TextFonts.SlotFontNames)
    if (name.empty()) name = TextFonts.LanguageFontName;
  TextFonts.DefaultFontName = TextFonts.LanguageFontName;
  DxSetDefaultFontFace(TextFonts.LanguageFontName, 7);
  TextFonts.SlotCharsets = {7, 7, 7, 7};
  ClearGlyphCache();
  TextFonts.TextScale = 100;
  // Basic byte 14 sets the quality. 0 uses types 34/35 with anti-aliasing on, 1 uses types 0/1
  // with it off, and 2 uses types 0/1 at double scale with FontAntialias left as it was. Any other
  // value keeps the types TextFonts already held.
  switch (BasicByte(14)) {
    case 0:
      TextFonts.FontTypePlain = 34;
      TextFonts.FontTypeEdged = 35;
      TextFonts.FontAntialias = 1;
      break;
    case 1:
      TextFonts.FontTypePlain = 0;
      TextFonts.FontTypeEdged = 1;
      TextFonts.FontAntialias = 0;
      break;
    case 2:
      TextFonts.TextScale = 200;
      TextFonts.FontTypePlain = 0;
      TextFonts.FontTypeEdged = 1;
      break;
    default: break;
  }
}

void FontOverrides::SyncNames(SaveSync& s) {
  int32_t count = static_cast<int32_t>(FontNames.size());
  if (!s.Count(count, 4)) return;
  for (int32_t i = 0; i < count; ++i) {
    // When writing, the slot's name goes out; when reading, an empty string is passed for
    // SyncSaveText to fill.
    std::string name = s.Writing() ? FontNames[static_cast<size_t>(i)] : std::string();
    SyncSaveText(s, name);
    // The i < 5 check keeps a larger count in the save from writing past the five slots. The extra
    // names are still read, but they are dropped.
    if (s.Reading() && s.Ok() && i < 5) FontNames[static_cast<size_t>(i)] = std::move(name);
  }
  // After a good read the slots from count up to 4 are emptied: a save with count 3 leaves slots 3
  // and 4 empty.
  if (s.Reading() && s.Ok())
    for (size_t i = static_cast<size_t>(count); i < FontNames.size(); ++i) FontNames[i].clear();
}

bool SetFontName(int slot, const std::string& name) {
  if (slot < 0 || slot > 4) return true;  // no such slot: nothing to change
  FontOverrides& overrides = TextFonts.overrides;
  // The name is stored as given, whether or not the steps below apply it.
  overrides.FontNames[slot] = name;
  const bool detected = !DetectedFontNames.empty();
  const bool old = GameDataVersion < 340;
  // For game data older than 340 with no detected game fonts, the name applies only when it is
  // installed. Otherwise the slot falls back to the basic or language font.
  if (!name.empty() && !(old && !detected && !Installed(name, 7))) {
    overrides.FontSlotValues[slot] = 1;
    if (slot <= 3) {
      TextFonts.SlotFontNames[slot] = name;
    } else {
      TextFonts.DefaultFontName = name;
      // On older data the input font falls back to the language font when the name is not
      // installed, even when game fonts were detected.
      if (old && !Installed(name, 7)) TextFonts.DefaultFontName = TextFonts.LanguageFontName;
    }
  } else {
    // Only older data marks an unapplied name -1; newer data leaves the previous value here.
    if (old) overrides.FontSlotValues[slot] = -1;
    if (slot <= 3) {
      const std::string basic = BasicFontName(slot);
      TextFonts.SlotFontNames[slot] = basic.empty() ? TextFonts.LanguageFontName : basic;
    } else {
      TextFonts.DefaultFontName = TextFonts.LanguageFontName;
    }
  }
  // On older data without detected fonts, the slot's final face, whether override or basic, is
  // checked once more and replaced by the language font when it is not installed.
  if (old && !detected && slot <= 3 && !Installed(TextFonts.SlotFontNames[slot], 7))
    TextFonts.SlotFontNames[slot] = TextFonts.LanguageFontName;
  // An empty name always ends at 0, overriding any -1 set above.
  if (name.empty()) overrides.FontSlotValues[slot] = 0;
  ClearGlyphCache();
  return true;
}

namespace {

// The font choice and the glyph cache belong to the loaded game; they start over with it.
void ResetFonts() {
  TextFonts = FontSettings{};
  DetectedFontNames.clear();
  ClearGlyphCache();
}
// The comma expression registers the reset while this file's globals are initialised.
const bool kFontsResetRegistered =
    (AddGameStateReset("text fonts", ResetFonts, game_state::Scope::kGameData), true);
// The overrides are the running game's: a new game starts with none (the return to the
// title chooses the fonts again).
const GameStateRegistrar kFontOverridesReset{"font overrides", [] { TextFonts.overrides = FontOverrides{}; }};

}  // namespace
