// The current map: the contents of its map file, a copy of its tile set with the chip
// tags and attributes, its events with the changes the event runner has yet to take, the
// view position, the scroll command, the two shake channels, the zoom effect, the loop
// flags and the passage grid. Tiles and passability: passability.cpp; scroll, shake, zoom and the
// per-frame update: map_update.cpp; the saved state: map_save.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gamedata/records.h"
#include "map/event_changes.h"
#include "map/event_list.h"
#include "map/game_event.h"
#include "map/game_player.h"
#include "map/map_file.h"
#include "map/map_motion.h"
#include "map/map_view_part.h"

// One shake channel: channel 0 shakes vertically, channel 1 horizontally.
struct ShakeChannel {
  int32_t strength = 0;   // the command's strength squared
  int32_t speed = 0;      // the command's speed squared
  int32_t duration = 0;   // frames left; 100000 or more never ends by itself
  int32_t offset = 0;     // the current displacement
  int32_t direction = 1;  // +1 or -1
  bool operator==(const ShakeChannel&) const = default;
};

constexpr int kEndlessShake = 100000;
constexpr int kMaxMapEvents = 10000;
constexpr int kAutotileSlots = 32;
constexpr int kAnimationClockWrap = 2400000;
// The rectangle that asks BuildPassageGrid for the whole map.
constexpr int kWholeMap = 100000;

// PassageBits: the directions a character on a tile may step in.
enum PassageBit : uint8_t {
  kPassUp = 1, kPassUpRight = 2, kPassRight = 4, kPassDownRight = 8,
  kPassDown = 16, kPassDownLeft = 32, kPassLeft = 64, kPassUpLeft = 128,
};

// Chip attribute bits.
enum ChipFlag : int32_t {
  kChipDownClosed = 0x1, kChipLeftClosed = 0x2, kChipRightClosed = 0x4, kChipUpClosed = 0x8,
  kChipWall = 0xF, kChipBelowDecidesCell = 0x10, kChipQuarters = 0x20, kChipLowerHalf = 0x40,
  kChipSpecial = 0x80, kChipSeeThrough = 0x200,
};

// The map id, its size, the view position and the loop flags are the view part
// (map/map_view_part.h); the live map's is the record the floors below the map read
// (LiveMapView).
struct Game_Map : MapViewPart {
  std::unordered_map<int32_t, int32_t> eventIndexById;  // event ID -> index in events
  Tileset tileset;                                      // copy of the map's tile set
  MapFileData mapData;
  int32_t scrollDirectionX = 0;  // 4 left, 6 right
  int32_t scrollDirectionY = 0;  // 2 down, 8 up
  int32_t scrollRestX = 0;
  int32_t scrollRestY = 0;
  int32_t scrollSpeedX = 4;
  int32_t scrollSpeedY = 4;
  std::string chipImageName;
  std::array<std::string, kAutotileSlots> autotileImageNames;  // autotiles 1-31 in 0-30
  bool refreshRequested = false;
  ByteList chipTags;           // tag per ChipNumber
  IntList chipAttributes;      // attribute bits per ChipNumber; commands may change them
  IntList chipAttributesBase;  // as the tile set gives them
  // Each event held on its own: adding or removing one never moves the others, so a
  // pointer from FindEvent stays good until that event is removed or the map is reloaded
  // or reset. Copies are deep (save snapshots hold maps).
  EventList events;
  // The changes to the events the event runner has not taken yet, oldest first.
  std::vector<MapEventChange> eventChanges;
  int32_t animationClock = 0;
  int32_t shakeOffsetX = 0;  // pixels
  int32_t shakeOffsetY = 0;
  std::array<ShakeChannel, 2> shake{};
  IntList extraIntList;  // kept only for the saved state
  int32_t zoomTargetX = 0, zoomStartX = 0, zoomTargetY = 0, zoomStartY = 0;
  int32_t zoomTargetPercent = 100, zoomStartPercent = 100;
  int32_t zoomFrames = 0, zoomFramesLeft = 0;
  int32_t zoomCenterX = 0, zoomCenterY = 0, zoomPercent = 100;
  std::unordered_map<std::string, int32_t> eventIdByName;
  std::vector<std::vector<uint8_t>> passageGrid;  // [tile x][tile y] PassageBits
  int32_t passageGridComplete = 0;
  int32_t passageGridNextColumn = 0;
  // The last rectangle built in slices and the column its next slice starts at.
  struct PassageSlice {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PassageSlice&) const = default;
  };
  PassageSlice passageSlice;
  int32_t passageSliceResume = 0;
  // Counts the loads of a map or a saved state: a map update stops its event walk
  // when one of them loads.
  uint32_t loadCount = 0;
  // Set by a saved state that did not store the tiles: the next SetMapId reads them.
  bool layersFromMapFile = false;
  // The movement during events, the scroll lock and the layers' parallax: kept across map
  // loads and saved in the screen-and-sound part, not in the map's own.
  MapMotion motion;

  Game_Map() { ResetState(); }
  // The live map: its view part is kept in liveView.
  explicit Game_Map(MapViewRecord& liveView) : MapViewPart(liveView) { ResetState(); }

  // No map, view at 0, zoom and shake off, events and the passage grid gone (a
  // kMapCleared change for the event runner). The scroll command, loop flags, tile data and tile set stay.
  void ResetState();
  // Loads map mapId: file, tile set, events, panorama, loop flags, passage grid.
  void Load(int mapId);
  // Sets mapId and reads only the tile layers of its map file again.
  void SetMapId(int mapId);
  void RebuildEventIndexes();
  int EventIndexById(int eventId) const;  // -1 when no event has that ID
  // The event with this ID, or null. Stays valid while the map stays loaded.
  Game_Event* FindEvent(int eventId);
  // The size is the view's (mapWidth, mapHeight), kept equal to mapData's header.
  int GetWidth() const { return mapWidth; }
  int GetHeight() const { return mapHeight; }
  // Re-selects every event's page (the event runner re-tests the parallel common events).
  void RefreshAllEvents();
  // Plays the current map's BGM and BGS.
  void PlayMapSounds();

  // ---- Tiles and passability (passability.cpp); positions in half tiles.
  int ChipAt(int x, int y, int layer) const;
  bool IsInBounds(int x, int y, bool halfHeight) const;
  bool IsPassable(int x, int y, int direction, int type, bool halfHeight) const;
  bool IsCellPassable(int x, int y) const;
  bool HasFlag40Below(int x, int y) const;
  bool IsSpecialCell(int x, int y) const;
  bool IsSpecialAround(int x, int y) const;
  int TileTagAt(int x, int y) const;
  // Builds the grid for tiles x0 <= tx < x1, y0 <= ty < y1; true once finished.
  bool BuildPassageGrid(bool keep, int x0, int y0, int x1, int y1);

  // ---- Scroll, shake, zoom and the per-frame update (map_update.cpp).
  void ScrollRight(int d);
  void ScrollLeft(int d);
  void ScrollDown(int d);
  void ScrollUp(int d);
  void StartScroll(int dx, int dy, int speed);
  void StartShake(int strength, int speed, int channel, int duration);
  void UpdateShake();
  void SetZoomEffect(int centreX, int centreY, int percent, int frames);
  // The map's frame in three parts, which the event runner calls with the events'
  // interpreters between them (EventRunner::UpdateMap): the scroll, shake and zoom; each
  // event's own frame (Game_Event::Update); the animation clock.
  void UpdateScrollShakeZoom();
  void AdvanceAnimationClock();
  void UpdateLinkedObjects();

  // ---- The saved state (map_save.cpp), through SaveBuffer: SyncState reads or writes it,
  // each field once; apply: the map read is the live game's (its file is read again and
  // the events made at run time are made again).
  void SyncState(SaveSync& s, bool apply);
  bool WriteState() const;
  bool ReadState(bool apply);

 private:
  int32_t SavedCell(int32_t layer, int32_t x, int32_t y) const;
  void SyncCells(SaveSync& s, int32_t w, int32_t h);
  void SyncTiles(SaveSync& s);
  void SyncChips(SaveSync& s);
  void SyncEvents(SaveSync& s, bool apply);
  void RemakeRuntimeEvents();
  int LayerCountHeld() const;  // layers in use that the map really holds
  int AttributesOf(int chip) const;  // 0 for a chip outside the list
  bool ValidChip(int chip) const;
};

// The chip number of a map cell value.
int ChipNumberOfCell(int cellValue);
// A chip number as the event commands give it, as a ChipNumber (0 and a report when
// it names none).
int ConvertChipNumber(int n);
// Re-reads the game data while a map is shown (the test-play reload key).
void ReloadGameData();
// The cells one whole-map passage-grid build may do before it answers false (the next
// call goes on where it stopped). Every map fits in the default, which a game-state
// reset restores; tests lower it to see a build in progress.
void SetWholeMapPassageBudgetForTest(int64_t cells);

extern Game_Map GameMap;
