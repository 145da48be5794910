#include "app/title_scene.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/startup.h"
#include "display/scene_requests.h"
#include "gamedata/database.h"
#include "gamedata/variables.h"
#include "map/map_transfer.h"
#include "scene/scene.h"

namespace {
constexpr int kStartLocationType = 7;

// A start position in whole tiles as half tiles: doubled in 64 bits and held to int32, so a
// position far outside any map comes to the map scene, which puts it back inside.
int32_t HalfTiles(int32_t tiles) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{tiles} * 2, INT32_MIN, INT32_MAX));
}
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
  MapTransfer.x = HalfTiles(values[1]);
  MapTransfer.y = HalfTiles(values[2]);
  MapTransfer.direction = 0;
}

void RunTitleScene() {
  ReturnToTitle();
  RequestStartLocation();
  EnterMapScene();
  EndScenePass();
}

void RegisterTitleScene() { SetTitleScene(RunTitleScene); }
