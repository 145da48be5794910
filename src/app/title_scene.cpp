#include "app/title_scene.h"

#include "app/startup.h"
#include "display/screen.h"
#include "gamedata/database.h"
#include "gamedata/variables.h"
#include "scene/scene.h"

namespace {
constexpr int kStartLocationType = 7;
}  // namespace

void RequestStartLocation() {
  int values[3] = {0, 0, 0};
  for (int field = 0; field < 3; ++field) {
    const int* cell = SystemDatabase.IntCell(kStartLocationType, 0, field);
    if (!cell) {
      values[0] = values[1] = values[2] = 0;
      break;
    }
    values[field] = GetVariable(*cell);
  }
  Screen.transferPending = true;
  Screen.transferMapId = values[0];
  Screen.transferX = 2 * values[1];
  Screen.transferY = 2 * values[2];
  Screen.transferDirection = 0;
}

void RunTitleScene() {
  ReturnToTitle();
  RequestStartLocation();
  SceneNumber = 1;
  EndScenePass();
}

void RegisterTitleScene() { SetTitleScene(RunTitleScene); }
