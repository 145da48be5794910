/*
 * Loads and holds the current map. Load reads the map file named in the system database's map
 * settings (type 0), cuts its layers to the layer setting and copies the tile set's images and
 * chip data. It then builds one Game_Event per stored event and applies the panorama and loop
 * type, and finally builds the event indexes and the passage grid. Event changes are pushed onto
 * eventChanges in order, for the event runner to take later. SetMapId rereads only the tile
 * layers. ReloadGameData rereads the databases, tile sets and common events, then loads the
 * current map again and keeps the view position. A registered game-state reset assigns a default
 * Game_Map.
 */
#include "map/game_map.h"
#include "map/map_units.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_state_reset.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/data_loader.h"
#include "gamedata/database.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/tilesets.h"
#include "gamedata/variables.h"
#include "messages/message_table.h"
#include "sound_input/sound_manager.h"
#include "text/game_fonts.h"

// The live map is built on the live view record, so its view part is the record that the rest of
// the game reads.
Game_Map GameMap{LiveMapViewOfTheMap()};

namespace {

// Map settings: system database type 0, one entry per map ID.
constexpr int kMapSettingsType = 0;
// These are field indexes within one map's settings entry. The fields from kFieldPanorama on are
// read only when MapSettingsFieldCount shows that they exist.
enum MapSettingField {
  kFieldFileName = 0, kFieldBgm = 1, kFieldBgs = 2, kFieldLoopType = 3, kFieldPanorama = 4,
  kFieldBgmFileName = 5, kFieldBgsFileName = 6, kFieldPanoramaText = 7,
};
// A sound or panorama setting of -3 means the file is named in a text field.
constexpr int kByName = -3;
constexpr int kMapSoundFade = 5;
// System-value slots of the panorama settings.
constexpr int kPanoramaNumberSlot = 66, kPanoramaScrollXSlot = 67, kPanoramaScrollYSlot = 68;

int MapSettingsFieldCount() { return SystemDatabase.FieldCount(kMapSettingsType); }

std::string MapFileName(int mapId) {
  return SystemDatabase.ReadString(kMapSettingsType, mapId, kFieldFileName);
}


// The layer cut: at most the layer setting's number of layers, and never more in use
// than the map holds.
void CutLayers(MapFileData& data) {
  // A negative layer setting counts as 0. For example, setting 3 with 5 layers leaves 3. The clamp
  // after that also lowers a stored count of 4 to 2 when only 2 layers are present.
  const int limit = std::max(0, MapLayerSetting());
  if (static_cast<size_t>(limit) < data.layers.size()) {
    data.layers.resize(static_cast<size_t>(limit));
    data.layerCount = limit;
  }
  data.layerCount = std::clamp<int32_t>(data.layerCount, 0, static_cast<int32_t>(data.layers.size()));
}

void RemoveCarriageReturns(std::string& text) {
  // CRLF text then splits on '\n' into lines without a trailing '\r'.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
}

// The panorama settings of map mapId; a panorama by name carries its parallax divisor.
void ApplyMapPanorama(int mapId, MapMotion& motion) {
  // Maps with fewer than 5 setting fields keep the current panorama.
  if (MapSettingsFieldCount() < 5) return;
  const int v = SystemDatabase.ReadInt(kMapSettingsType, mapId, kFieldPanorama);
  SystemSlots& slots = LiveSystemSlots;
  // A value of -1 or more is the panorama number itself and goes straight into its slot.
  if (v >= -1) {
    slots.value[kPanoramaNumberSlot] = v;
    return;
  }
  // Other negative values do nothing, and so does -3 when field 7 is missing.
  if (v != kByName || MapSettingsFieldCount() < 8) return;
  std::string text = SystemDatabase.ReadString(kMapSettingsType, mapId, kFieldPanoramaText);
  RemoveCarriageReturns(text);
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line, '\n');) lines.push_back(line);
  // Lines that are missing or not numbers give 0. For example, "sky\n2" gives the name sky, scroll
  // x 2, scroll y 0 and follow 0.
  auto lineValue = [&](size_t i) { return i < lines.size() ? std::atoi(lines[i].c_str()) : 0; };
  slots.value[kPanoramaNumberSlot] = -2;
  slots.panoramaFileName = lines.empty() ? std::string() : lines[0];
  slots.value[kPanoramaScrollXSlot] = lineValue(1);
  slots.value[kPanoramaScrollYSlot] = lineValue(2);
  motion.PanoramaFollow = lineValue(3);
  Screen.sys.panoramaByName = 1;
  // An empty name turns the panorama off again, although the scroll slots and follow value have
  // already been written.
  if (slots.panoramaFileName.empty()) {
    Screen.sys.panoramaByName = 0;
    slots.value[kPanoramaNumberSlot] = -1;
  }
}

const Tileset& TilesetFor(int number) {
  // A tile set number outside the list is reported, and tile set 0 is used instead.
  if (number < 0 || static_cast<size_t>(number) >= GameTilesets.Size()) {
    ReportError(true, FormatMessageText("Tile set %d does not exist; tile set 0 is used.", number),
                "", "");
    number = 0;
  }
  return GameTilesets[static_cast<size_t>(number)];
}

}  // namespace

void Game_Map::ResetState() {
  mapId = -1;
  displayX = displayY = 0;
  zoomTargetX = zoomStartX = zoomTargetY = zoomStartY = 0;
  zoomCenterX = zoomCenterY = 0;
  zoomTargetPercent = zoomStartPercent = zoomPercent = 100;
  zoomFrames = zoomFramesLeft = 0;
  refreshRequested = false;
  animationClock = 0;
  shake = {};
  shakeOffsetX = shakeOffsetY = 0;
  events.clear();
  eventIndexById.clear();
  eventIdByName.clear();
  extraIntList.clear();
  passageGrid.clear();
  passageGridComplete = passageGridNextColumn = 0;
  passageSlice = {};
  passageSliceResume = 0;
  layersFromMapFile = false;
  // Whatever the runner had yet to take belonged to the map that is gone.
  eventChanges.assign(1, MapEventChange{MapEventChange::kMapCleared});
}

void Game_Map::Load(int newMapId) {
  // The count is raised before the file is read, so a failed load still counts as a load.
  ++loadCount;
  mapId = newMapId;
  const std::string fileName = MapFileName(mapId);
  if (!LoadMapFile(mapData, fileName, 1)) {
    AskScene(-1);
    return;
  }
  // The size is copied before it is checked. A width or height below 1 is reported as an
  // unreadable file naming it, and the scene is asked to change.
  mapWidth = mapData.header.width;
  mapHeight = mapData.header.height;
  if (mapData.header.width < 1 || mapData.header.height < 1) {
    ReportError(true,
                FormatMessageText(GetMessageText(
                    L"エラー：マップデータ %s が読み込めませんでした。以下の可能性が考えられます。\r\n"
                    L"- ファイルが破損している。\r\n- マップファイル形式ではない。\r\n"
                    L"- このEditor.exeが古くて読み込めない(最新のEditor.exeで読み込んでみてください)"),
                                  fileName.c_str()),
                "", "");
    AskScene(-1);
    return;
  }
  CutLayers(mapData);
  layersFromMapFile = false;

  // The events' interpreters end (one running the command that loaded lives until the
  // command has returned).
  eventChanges.push_back(MapEventChange{MapEventChange::kEventsReplaced});

  tileset = TilesetFor(mapData.header.tilesetNumber);
  // Image 0 is the chip set and images 1 to 31 are the autotiles, so the tile set needs at least
  // kAutotileSlots image names.
  chipImageName = tileset.imageNames[0];
  for (int k = 0; k < kAutotileSlots - 1; ++k) autotileImageNames[k] = tileset.imageNames[k + 1];
  autotileImageNames[kAutotileSlots - 1].clear();
  chipAttributes = tileset.chipAttributes;
  // Commands may change chipAttributes, and the base copy keeps the tile set's values.
  chipAttributesBase = chipAttributes;
  chipTags = tileset.chipTags;

  displayX = displayY = 0;
  refreshRequested = false;

  events.clear();
  // Each event is built in file order, and its constructor already selects its page.
  for (const MapEventData& stored : mapData.events) events.emplace_back(mapId, stored);

  // The parallel common events are built when none are (they outlive a map change).
  eventChanges.push_back(MapEventChange{MapEventChange::kMapLoaded});

  scrollDirectionX = scrollDirectionY = 0;
  scrollRestX = scrollRestY = 0;
  scrollSpeedX = scrollSpeedY = 4;

  ApplyMapPanorama(mapId, motion);

  const int loopType = SystemDatabase.ReadInt(kMapSettingsType, mapId, kFieldLoopType);
  // Loop type 1 loops the horizontal axis, 2 the vertical one and 3 both; any other value loops
  // neither.
  loopHorizontal = loopType == 1 || loopType == 3;
  loopVertical = loopType == 2 || loopType == 3;

  RebuildEventIndexes();
  // The indexes must be rebuilt before anything looks events up by ID or name.
  BuildPassageGrid(false, 0, 0, kWholeMap, kWholeMap);
}

void Game_Map::SetMapId(int newMapId) {
  mapId = newMapId;
  // A fresh record is read, and only its layers are taken over. The header, events, tile set and
  // chip data stay as they were.
  MapFileData fresh;
  if (!LoadMapFile(fresh, MapFileName(mapId), 1)) {
    // On failure the new mapId stays set while the old layers remain.
    AskScene(-1);
    return;
  }
  mapData.layers = std::move(fresh.layers);
  layersFromMapFile = false;
  // A file read again may hold fewer layers than before: layerCount never exceeds them.
  CutLayers(mapData);
}

void Game_Map::RebuildEventIndexes() {
  eventIndexById.clear();
  eventIdByName.clear();
  for (size_t i = 0; i < events.size(); ++i) {
    const MapEventData& d = events[i].data;
    // When two events share a name or an ID, the later one wins in that index.
    eventIdByName[d.name] = d.id;
    eventIndexById[d.id] = static_cast<int32_t>(i);
  }
}

int Game_Map::EventIndexById(int eventId) const {
  const auto it = eventIndexById.find(eventId);
  // A stale entry that points past the event list also answers -1.
  if (it == eventIndexById.end() || it->second < 0 || static_cast<size_t>(it->second) >= events.size())
    return -1;
  return it->second;
}

Game_Event* Game_Map::FindEvent(int eventId) {
  const int index = EventIndexById(eventId);
  return index < 0 ? nullptr : &events[static_cast<size_t>(index)];
}

void Game_Map::RefreshAllEvents() {
  if (mapId >= 0) {
    // The variables' map override is set to this map's ID before any page conditions are tested.
    LiveVariables.mapOverride = mapId;
    for (Game_Event& e : events) e.RefreshPage(0);
  }
  // The request is cleared even when no map is loaded and nothing was refreshed.
  refreshRequested = false;
}

void Game_Map::PlayMapSounds() {
  // A setting of -3 plays the file the settings name; -2 keeps what plays.
  auto byName = [](int kind, int channel, const std::string& file) {
    const int number = LiveSoundManager.PlayByName(kind, kMapSoundFade, 0, 100, 100, 0, 0, channel, file);
    // When PlayByName answers -10, nothing more is played. Any other answer is played on the given
    // channel (BGM on -1), and an answer of 0 or more also takes the by-name volume.
    if (number == -10) return;
    LiveSoundManager.Play(kind, number, kMapSoundFade, 0, kind == kSoundBgm ? -1 : channel, 0);
    if (number >= 0) LiveSoundManager.TakeByNameVolume(kind, channel);
  };
  const int fields = MapSettingsFieldCount();
  const int bgm = SystemDatabase.ReadInt(kMapSettingsType, mapId, kFieldBgm);
  // The BGM file name is field 5, so a by-name BGM needs at least 6 fields. Otherwise -3 is below
  // -1 and nothing is played.
  if (bgm == kByName && fields >= 6) {
    byName(kSoundBgm, 0, SystemDatabase.ReadString(kMapSettingsType, mapId, kFieldBgmFileName));
  } else if (bgm >= -1) {
    LiveSoundManager.Play(kSoundBgm, bgm, kMapSoundFade, 0, -1, 0);
  }

  const int bgs = SystemDatabase.ReadInt(kMapSettingsType, mapId, kFieldBgs);
  const bool bgsByName = bgs == kByName && fields >= 7;
  if (bgsByName || bgs >= -1) {
    // A new map's ambient sound plays on channel 0 alone.
    std::vector<int> others;
    // The channels are collected first, then each channel other than 0 is given sound -1 with the
    // map fade.
    for (const auto& [channel, handle] : LiveSoundManager.bgsHandle)
      if (channel != 0) others.push_back(channel);
    for (int channel : others) LiveSoundManager.Play(kSoundBgs, -1, kMapSoundFade, 0, channel, 0);
  }
  if (bgsByName) {
    byName(kSoundBgs, 0, SystemDatabase.ReadString(kMapSettingsType, mapId, kFieldBgsFileName));
  } else if (bgs >= -1) {
    LiveSoundManager.Play(kSoundBgs, bgs, kMapSoundFade, 0, 0, 0);
  }
}

void ReloadGameData() {
  const int32_t keepX = GameMap.displayX, keepY = GameMap.displayY;
  // An empty common-event list gets one default entry before the file is loaded.
  if (GameCommonEvents.Size() == 0) GameCommonEvents.events.emplace_back();
  LoadCommonEventData(GameCommonEvents, BasicDataPath("CommonEvent.dat"));
  // The panorama slot is reset so that the map load sets it afresh.
  LiveSystemSlots.value[kPanoramaNumberSlot] = -1;
  LoadDatabases(true);
  BuildDatabaseNameIndex();
  LoadTilesetData(GameTilesets, BasicDataPath("TileSetData.dat"));
  ReloadTextResources();  // fonts made again, icons read again
  LiveSoundManager.Reset();
  GameMap.eventChanges.push_back(MapEventChange{MapEventChange::kCommonEventsReloaded});
  GameMap.Load(GameMap.mapId);
  GameMap.PlayMapSounds();
  // Load set the view to 0, so the position saved at the start is restored after it.
  GameMap.displayX = keepX;
  GameMap.displayY = keepY;
}

namespace {
// The game-state reset named "map" assigns a default-constructed Game_Map.
const GameStateRegistrar kMapReset{"map", [] { GameMap = Game_Map{}; }};
}  // namespace
