#include "app/shutdown.h"

#include "app/title_scene.h"
#include "display/screen.h"
#include "foundation/foundation_startup.h"
#include "foundation/save_buffer.h"
#include "platform/dx.h"
#include "sound_input/sound_manager.h"

void ShutdownPlayer() {
  SceneNumber = -1;
  // Queued save-file writes first, while everything they read is still there.
  FlushSaveFileWrites();
  // Closes the debug window and empties the image cache.
  ShutdownFoundation();
  ReleaseStartScreen();
  StopSoundDevice();
  DxShutdown();
}
