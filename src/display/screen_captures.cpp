#include "display/screen_captures.h"

#include "gamedata/screen_size.h"
#include "platform/dx.h"

ScreenCaptureHandles::~ScreenCaptureHandles() {
  // Only the soft images are ours to delete; the kit drops its images when it closes.
  if (!DxIsInitialized()) return;
  if (MapCaptureSoftImage != -1) DxDeleteSoftImage(MapCaptureSoftImage);
  if (ScreenCaptureSoftImage != -1) DxDeleteSoftImage(ScreenCaptureSoftImage);
}

void ScreenCaptures::EnsureScreenGraph() {
  if (handles.ScreenGraph == -1 && DxIsInitialized())
    handles.ScreenGraph = DxCreateRenderTarget(ScreenWidth, ScreenHeight, 0);
}
