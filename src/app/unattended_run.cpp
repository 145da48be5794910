#include "app/unattended_run.h"

#include <strings.h>

#include "display/error_box.h"

bool IsUnattendedRun(const PlayerOptions& o, const char* videoDriver) {
  if (o.frames >= 0 || !o.screenshot.empty() || !o.audioOut.empty() || !o.keysFile.empty() ||
      o.hiddenWindow)
    return true;
  if (!videoDriver) return false;
  // SDL matches driver names without regard to case.
  return strcasecmp(videoDriver, "offscreen") == 0 || strcasecmp(videoDriver, "dummy") == 0;
}

void ApplyUnattendedRun(const PlayerOptions& options, const char* videoDriver) {
  SetErrorBoxUnattended(IsUnattendedRun(options, videoDriver));
}
