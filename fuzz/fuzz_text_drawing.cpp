// Fuzzes the text renderer: a text in its expanded form (drawing codes encoded, as a
// message, a choice or a text picture hands it over) laid out in shares and whole, then
// drawn with everything revealed, at a scale and an angle the first byte picks. The kit runs
// headless once per process. With bit 0x10 the rest of the input is first expanded from its
// written form ("\c[2]", "\r[..,..]"...), so that written seeds reach the encoded codes.
#include <cstdint>
#include <string>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "gamedata/basic_settings.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/variables.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "text/font_settings.h"
#include "text/text_expand.h"
#include "text/text_renderer.h"

namespace {

bool StartKit() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DxInitOptions o;
  o.width = 640;
  o.height = 480;
  o.hidden = true;
  if (DxInit(o) != 0) return false;
  RegisterSubsystemHooks();
  SceneNumber = 0;  // reports are dropped while fuzzing
  ReportHooks.presentBox = nullptr;
  ReportHooks.waitForKey = nullptr;
  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenScale = 1;
  GameDataVersion = 350;
  LiveVariables.stringVariables = {"\\c[3]ab", "\\r[x,y]"};
  SetupFontsForLanguage();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = StartKit();
  if (!started || size < 1) return 0;
  const uint8_t flags = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (flags & 0x10) text = ExpandTextCodes(text, 0, 0, 0, false, GetPictureFileName, false, nullptr, nullptr, false);
  static constexpr double kScales[] = {1.0, 2.0, 0.5, -1.0};
  static constexpr double kAngles[] = {0.0, 0.0, 0.7, 3.1};
  const double scale = kScales[flags & 3], angle = kAngles[(flags >> 2) & 3];

  TextRenderer r;
  r.SourceText = text;
  r.LayoutScale2 = flags & 0x20 ? 2 : 1;
  // A layout in small shares, then the whole pass the owners make.
  for (int step = 0; step < 64 && !r.LayOut(7); ++step) {
  }
  r.Draw(1, 1, false, 0);
  r.ShownCount = flags & 0x40 ? 1e9 : 3;
  r.Instant = flags & 0x80 ? 1 : 0;
  DxSetRenderTarget(0);
  DxClearDrawScreen();
  r.Draw(scale, scale, true, angle);
  r.Draw(scale, scale, true, angle);
  return 0;
}
