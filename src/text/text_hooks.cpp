#include "text/text_hooks.h"

#include "display/clipboard_copy.h"
#include "display/debug_pages.h"
#include "display/reset_reload.h"

#include "gamedata/processing_location.h"
#include "gamedata/variable_save.h"
#include "gamedata/system_links.h"
#include "text/glyph_cache.h"
#include "text/choice_window.h"
#include "text/game_fonts.h"
#include "text/text_codes.h"
#include "text/text_expand.h"
#include "text/window_texts_at.h"

void RegisterTextHooks() {
  SetWatchTextHooks({DecodeBackslashes});
  SetSaveTextHooks({UpgradeTextCodes});
  SetGlyphCacheClearHook(ClearGlyphCache);
  SetWindowTextsSource(ShownWindowTextsAt);
  DebugPageHooks.decodeTextCodes = [](const std::string& text) { return DecodeTextCodes(text); };
  // The reset to the title: the fonts and icons made again, and the choice window reads its
  // colour table from the system database again at its next draw.
  ResetReloadHooks.resetTextResources = [] {
    ReloadTextResources();
    LiveChoiceWindow.Renderer.ColourTableStale = 1;
  };
}
