#include "app/unattended_run.h"

#include <cstdlib>
#include <string_view>

#include "display/error_box.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "messages/message_table.h"
#include "platform/dx.h"

namespace {

// Whether SDL_VIDEODRIVER's value (one driver or a comma-separated list) names a driver that
// shows nothing.
bool NamesHeadlessDriver(const char* videoDriver) {
  if (!videoDriver) return false;
  std::string_view rest = videoDriver;
  while (true) {
    const size_t comma = rest.find(',');
    if (DxVideoDriverShowsNothing(std::string(rest.substr(0, comma)))) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

// An environment variable's value for a report, or "(not set)".
std::string ValueOrNotSet(const char* value) { return value && *value ? value : GetMessageText(L"（未設定）"); }

}  // namespace

bool IsUnattendedRun(const PlayerOptions& o, const char* videoDriver) {
  if (o.frames >= 0 || !o.screenshot.empty() || !o.audioOut.empty() || !o.keysFile.empty() ||
      o.hiddenWindow)
    return true;
  return NamesHeadlessDriver(videoDriver);
}

bool HeadlessRunAsked(const PlayerOptions& o, const char* videoDriver) {
  return o.hiddenWindow || NamesHeadlessDriver(videoDriver);
}

bool WindowCanBeSeen(const PlayerOptions& o, const char* videoDriver, const std::string& driver) {
  if (!driver.empty() && (!DxVideoDriverShowsNothing(driver) || HeadlessRunAsked(o, videoDriver))) return true;
  // A video that did not start runs on no driver: the report names the one that was forced.
  const std::string named = driver.empty() ? ValueOrNotSet(videoDriver) : driver;
  ReportError(false,
              FormatMessageText(GetMessageText(L"■ウィンドウを表示するディスプレイがありません（DISPLAY：%s、WAYLAND_DISPLAY：%s、映像ドライバ：%s）。画面なしで動かすときは --hidden を付けてください。"),
                                ValueOrNotSet(std::getenv("DISPLAY")).c_str(),
                                ValueOrNotSet(std::getenv("WAYLAND_DISPLAY")).c_str(),
                                named.c_str()),
              "", "");
  return false;
}

void ApplyUnattendedRun(const PlayerOptions& options, const char* videoDriver) {
  SetErrorBoxUnattended(IsUnattendedRun(options, videoDriver));
}
