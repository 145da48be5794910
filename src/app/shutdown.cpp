#include "app/shutdown.h"

#include "app/title_scene.h"
#include "display/screen.h"
#include "platform/dx.h"

void ShutdownPlayer() {
  SceneNumber = -1;
  // Lead: in this order, before the kit ends: write the queued save files
  // (FlushSaveFileWrites), write "Game.ini" back, stop the download worker, end the sound
  // manager, ShutdownFoundation() (closes the debug window, empties the image cache).
  ReleaseStartScreen();
  DxShutdown();
}
