#include "app/title_scene.h"

#include "app/startup.h"
#include "display/screen.h"
#include "gamedata/database.h"
#include "gamedata/variables.h"
#include "map/map_transfer.h"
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
  MapTransfer.pending = true;
  MapTransfer.mapId = values[0];
  MapTransfer.x = 2 * values[1];
  MapTransfer.y = 2 * values[2];
  MapTransfer.direction = 0;
}

void RunTitleScene() {
  ReturnToTitle();
  RequestStartLocation();
  SceneNumber = 1;
  EndScenePass();
}

void RegisterTitleScene() { SetTitleScene(RunTitleScene); }
