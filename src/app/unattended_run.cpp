#include "app/unattended_run.h"

#include <string_view>

#include "display/error_box.h"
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

void ApplyUnattendedRun(const PlayerOptions& options, const char* videoDriver) {
  SetErrorBoxUnattended(IsUnattendedRun(options, videoDriver));
}
