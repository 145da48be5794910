#include "display/error_box.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "display/modal_screen.h"
#include "display/present.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/modal_input.h"
#include "foundation/string_helpers.h"
#include "gamedata/screen_size.h"
#include "platform/dx.h"

namespace {

double boxScale = 1.0;  // the debug font's scale while the box is up
bool unattended = false;

// Draws one text of the box, split in two lines when it is wider than the screen.
void DrawBoxText(const std::string& text, int x, int y, int secondY, bool split, uint32_t white) {
  if (split && DxMeasureText(text) >= ScreenWidth) {
    std::string first = TruncateToWidth(text, 100, false);
    DxDrawText(x, y, first, white);
    DxDrawText(x, secondY, text.substr(first.size()), white);
  } else {
    DxDrawText(x, y, text, white);
  }
}

}  // namespace

void PresentErrorBox(const std::string& message, const std::string& detail, const std::string& location) {
  double sx = 1.0, sy = 1.0;
  if (ScreenWidth > 1280) {
    double mx = 1.0, my = 1.0;
    DxGetWindowScale(&mx, &my);
    const double cap = ScreenWidth / 480;
    sx = mx > 0 ? std::max(1.0, 1.0 / mx) : 1.0;
    sy = my > 0 ? std::max(1.0, 1.0 / my) : 1.0;
    sx = std::min(sx, cap);
    sy = std::min(sy, cap);
  }
  boxScale = sx;
  SetDebugFont(sx);
  const int scale = ScreenScale > 0 ? ScreenScale : 1;
  DxSetBlendMode(DX_BLEND_ALPHA, 240);
  DxDrawRect(0, static_cast<int>(192 * sy), static_cast<int>((ScreenWidth / scale * scale) * sx),
             static_cast<int>(288 * sy), DxPackColor(0, 50, 0), 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxSetDrawTint(255, 255, 255);
  const uint32_t white = DxPackColor(255, 255, 255);
  const int x = static_cast<int>(10 * sx);
  DrawBoxText(message, x, static_cast<int>(200 * sy), static_cast<int>(210 * sy), true, white);
  DrawBoxText(detail, x, static_cast<int>(234 * sy), static_cast<int>(244 * sy), true, white);
  DrawBoxText(location, x, static_cast<int>(260 * sy), 0, false, white);
  PresentFrame();
}

void SetErrorBoxUnattended(bool on) { unattended = on; }
bool ErrorBoxUnattended() { return unattended; }

void WaitForErrorBoxKey(void (*functionKeys)()) {
  if (unattended) {
    // Nobody can press a key: the report goes to stderr and the box counts as dismissed.
    std::fprintf(stderr, "player: error report:\n%s\n", LastErrorText.c_str());
    std::fflush(stderr);
    SetDebugFont(boxScale);
    return;
  }
  ++SceneRequests.modalDepth;
  struct Leave {
    ~Leave() { --SceneRequests.modalDepth; }
  } leave;
  DxPumpMessages();
  if (DxPumpMessages() != 0) {
    EndGameFromModal();
    return;
  }
  int holdCount = 0;
  for (;;) {
    const ModalKeys in = PollModalKeys();
    if (in.resetHeld || in.reloadHeld) {
      // A reset or reload becomes a request for the scene loop; a full-screen change the
      // function keys make at once.
      RecordModalResetOrReload();
      if (functionKeys) functionKeys();
      break;
    }
    if (in.decidePressed || in.mouseLeftPressed || in.cancelPressed || in.mouseRightPressed) break;
    if (in.decideHeld || in.mouseLeftHeld || in.cancelHeld || in.mouseRightHeld) {
      if (++holdCount > 10) break;
    } else {
      holdCount = 0;
    }
    if (functionKeys) functionKeys();
    DxWaitMs(16);
    DxPumpMessages();
    if (DxPumpMessages() != 0) {
      EndGameFromModal();
      return;
    }
  }
  SetDebugFont(boxScale);
}
