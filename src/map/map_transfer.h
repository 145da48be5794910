// The transfer request: the map scene moves the player to this map and position (half
// tiles) at its next transfer point. The move-location command and the title scene set it.
// Never saved.
#pragma once

struct MapTransferRequest {
  bool pending = false;
  int mapId = 0;
  int x = 0;
  int y = 0;
  int direction = 0;  // 0 keeps the player's facing
};
extern MapTransferRequest MapTransfer;

// True while a transfer waits whose target map differs from the current map.
bool TransferToOtherMapPending();
