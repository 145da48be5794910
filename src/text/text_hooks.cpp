#include "text/text_hooks.h"

#include "gamedata/processing_location.h"
#include "gamedata/variable_save.h"
#include "gamedata/system_links.h"
#include "text/glyph_cache.h"
#include "sound_input/download_state.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

void RegisterTextHooks() {
  SetWatchTextHooks({DecodeBackslashes});
  SetSaveTextHooks({UpgradeTextCodes});
  SetGlyphCacheClearHook(ClearGlyphCache);
  DownloadHook.expandText = [](const std::string& text, int mapEventId, int commonEventId, int mapId) {
    return ExpandTextCodes(text, mapEventId, commonEventId, mapId, false);
  };
}
