#include "text/text_hooks.h"

#include "gamedata/processing_location.h"
#include "gamedata/system_links.h"
#include "gamedata/variable_save.h"
#include "text/glyph_cache.h"
#include "text/text_codes.h"

void RegisterTextHooks() {
  SetWatchTextHooks({DecodeBackslashes});
  SetSaveTextHooks({UpgradeTextCodes});
  SetGlyphCacheClearHook(ClearGlyphCache);
}
