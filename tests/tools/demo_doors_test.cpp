// Every transfer of the demo's player lands where a player coming through a door expects:
// on a walkable tile that starts nothing, beside the door of the other side (the door that
// leads back), facing away from it, so that the next step never leads straight back. A room
// whose arrival spot is its own exit, or a spot across the room from it, fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kDemoSource = fs::path(PLAYER_SOURCE_DIR) / "demo";

constexpr int kTransferCode = 130;
constexpr int kVariableCode = 121;
constexpr int32_t kPlayerTarget = -1;
constexpr int32_t kCurrentMap = -1;
constexpr int kEmptyCell = 100000;
constexpr int kChipWall = 0xF, kChipBelowDecidesCell = 0x10, kChipSeeThrough = 0x200;

struct Tile {
  int x = 0;
  int y = 0;
  bool operator<(const Tile& o) const { return y != o.y ? y < o.y : x < o.x; }
  bool operator==(const Tile& o) const { return x == o.x && y == o.y; }
};

// A map as far as landing on it goes: which tiles can be stood on, where the doors lead and
// which tiles start an event when stepped on.
struct DoorMap {
  int width = 0;
  int height = 0;
  std::vector<std::vector<bool>> walkable;  // [y][x]
  std::map<Tile, std::set<int>> doors;      // door tile -> the maps it leads to
  std::set<Tile> touchTiles;                // tiles whose event starts on touch
};

struct Transfer {
  std::string where;  // the event or common event, for the failure message
  std::set<int> from;  // the maps the player stands on when it runs
  int to = 0;
  Tile landing;
  int direction = 0;  // 0: the transfer keeps the player's facing
};

// The facing that points from one tile to a neighbour; 0 when they are no neighbours.
int StepDirection(const Tile& from, const Tile& to) {
  const int dx = to.x - from.x, dy = to.y - from.y;
  if (std::abs(dx) + std::abs(dy) != 1) return 0;
  return dy == 1 ? 2 : dy == -1 ? 8 : dx == -1 ? 4 : 6;
}

// "" when the landing is sound, else what is wrong with it.
std::string CheckTransfer(const Transfer& t, const std::map<int, DoorMap>& maps) {
  const std::string name = t.where + " to map " + std::to_string(t.to) + " (" +
                           std::to_string(t.landing.x) + ", " + std::to_string(t.landing.y) + ")";
  auto found = maps.find(t.to);
  if (found == maps.end()) return name + ": no such map";
  const DoorMap& m = found->second;
  const Tile& at = t.landing;
  if (at.x < 0 || at.y < 0 || at.x >= m.width || at.y >= m.height) return name + ": outside the map";
  if (!m.walkable[static_cast<size_t>(at.y)][static_cast<size_t>(at.x)]) return name + ": not walkable";
  if (m.doors.count(at)) return name + ": lands on a door";
  if (m.touchTiles.count(at)) return name + ": lands on a touch trigger";
  bool doorBack = false;
  for (const auto& [door, leadsTo] : m.doors) {
    bool back = false;
    for (int map : t.from) back = back || leadsTo.count(map) != 0;
    if (!back) continue;
    doorBack = true;
    const int away = StepDirection(door, at);
    if (away != 0 && away == t.direction) return "";
  }
  if (!doorBack) return "";  // no door leads back (a start, not a door): nothing to stand beside
  return name + ": not beside the door back facing away from it";
}

// --- Reading the demo's description: the main file and its parts, merged by map file. ---

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

std::vector<json> DemoFiles() {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(kDemoSource / "parts"))
    if (entry.path().extension() == ".json") paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  paths.insert(paths.begin(), kDemoSource / "demo.json");
  std::vector<json> out;
  for (const fs::path& p : paths) out.push_back(ReadJson(p));
  return out;
}

int ChipOfCell(int cell) { return cell < kEmptyCell ? cell + 32 : cell / kEmptyCell - 1; }

// A tile the player may stand on: from the top layer down, the first chip that decides.
bool Walkable(const json& layers, const std::vector<int>& attributes, int x, int y) {
  for (int layer = static_cast<int>(layers.size()) - 1; layer >= 0; --layer) {
    const json& l = layers[static_cast<size_t>(layer)];
    int cell = l.value("fill", kEmptyCell);
    const json rows = l.value("rows", json::array());
    if (static_cast<size_t>(y) < rows.size()) {
      const std::string row = rows[static_cast<size_t>(y)].get<std::string>();
      const json legend = l.value("legend", json::object());
      const std::string key = static_cast<size_t>(x) < row.size() ? std::string(1, row[static_cast<size_t>(x)]) : "";
      if (legend.contains(key)) cell = legend[key].get<int>();
    }
    const int chip = ChipOfCell(cell);
    if (chip == 0 && layer > 0) continue;
    if (chip < 0 || static_cast<size_t>(chip) >= attributes.size()) return false;
    const int flags = attributes[static_cast<size_t>(chip)];
    if ((flags & kChipWall) == kChipWall) return false;
    if (flags & (kChipSeeThrough | kChipBelowDecidesCell)) continue;
    return true;
  }
  return true;
}

std::vector<int> ChipAttributes(const json& tileset) {
  std::vector<int> out(32, 0);
  const json autotiles = tileset.value("autotiles", json::array());
  for (size_t i = 0; i < autotiles.size() && 1 + i < out.size(); ++i) out[1 + i] = autotiles[i].value("attributes", 0);
  for (const json& c : tileset.value("chips", json::array())) out.push_back(c.value("attributes", 0));
  return out;
}

// The demo numbers each map by its row in the system database's map settings.
std::map<std::string, int> MapNumbers(const std::vector<json>& files) {
  std::map<std::string, int> out;
  for (const json& f : files) {
    const json types = f.value("databases", json::object()).value("system", json::object()).value("types", json::array());
    for (const json& t : types) {
      if (t.value("id", -1) != 0) continue;
      const json rows = t.value("rows", json::array());
      for (size_t i = 0; i < rows.size(); ++i) {
        const int id = rows[i].value("id", static_cast<int>(i));
        const json values = rows[i].value("values", json::array());
        if (!values.empty() && values[0].is_string()) out[values[0].get<std::string>()] = id;
      }
    }
  }
  return out;
}

// A player transfer's destination, landing and facing.
bool ReadTransfer(const json& command, int here, Transfer& t) {
  if (command.value("code", 0) != kTransferCode) return false;
  const json args = command.value("args", json::array());
  // The target, X, Y, the map, the flags and the facing.
  if (args.size() < 4 || args[0].get<int32_t>() != kPlayerTarget) return false;
  t.to = args[3].get<int32_t>() == kCurrentMap ? here : args[3].get<int32_t>();
  t.landing = {args[1].get<int>(), args[2].get<int>()};
  t.direction = args.size() > 5 ? args[5].get<int>() : 0;
  return true;
}

struct Demo {
  std::map<int, DoorMap> maps;
  std::vector<Transfer> transfers;
};

Demo ReadDemo() {
  const std::vector<json> files = DemoFiles();
  const std::map<std::string, int> numbers = MapNumbers(files);
  std::vector<std::vector<int>> tilesets;
  for (const json& f : files)
    for (const json& t : f.value("tilesets", json::array())) tilesets.push_back(ChipAttributes(t));

  // The common events that a variable set to a value starts, and where each one leads.
  struct Common {
    int32_t variable = 0;
    int32_t value = 0;
    std::vector<Transfer> transfers;
  };
  std::vector<Common> commons;
  for (const json& f : files) {
    for (const json& c : f.value("commonEvents", json::array())) {
      Common common{c.value("conditionVariable", 0), c.value("conditionValue", 0), {}};
      for (const json& command : c.value("commands", json::array())) {
        Transfer t;
        t.where = "common event " + std::to_string(c.value("id", -1));
        if (ReadTransfer(command, -1, t)) common.transfers.push_back(t);
      }
      if (!common.transfers.empty()) commons.push_back(common);
    }
  }

  Demo demo;
  for (const json& f : files) {
    for (const json& m : f.value("maps", json::array())) {
      const std::string file = m.at("file").get<std::string>();
      const int number = numbers.at(file);
      DoorMap& dm = demo.maps[number];
      if (m.contains("layers")) {
        dm.width = m.at("width").get<int>();
        dm.height = m.at("height").get<int>();
        const std::vector<int>& attributes = tilesets.at(m.value("tileset", 0));
        dm.walkable.assign(static_cast<size_t>(dm.height), std::vector<bool>(static_cast<size_t>(dm.width)));
        for (int y = 0; y < dm.height; ++y)
          for (int x = 0; x < dm.width; ++x)
            dm.walkable[static_cast<size_t>(y)][static_cast<size_t>(x)] = Walkable(m["layers"], attributes, x, y);
      }
      for (const json& e : m.value("events", json::array())) {
        const Tile tile{e.at("x").get<int>(), e.at("y").get<int>()};
        const std::string where = file + " event " + std::to_string(e.value("id", -1));
        for (const json& page : e.value("pages", json::array())) {
          const int trigger = page.value("trigger", 0);
          if (trigger == 3 || trigger == 4) dm.touchTiles.insert(tile);
          for (const json& command : page.value("commands", json::array())) {
            Transfer t;
            t.where = where;
            if (ReadTransfer(command, number, t)) {
              t.from = {number};
              demo.transfers.push_back(t);
              if (t.to != number) dm.doors[tile].insert(t.to);
            }
            // A door that starts a common event which leads elsewhere.
            const json args = command.value("args", json::array());
            if (command.value("code", 0) != kVariableCode || args.size() < 4 || args[2] != 0 || args[3] != 0) continue;
            for (Common& c : commons) {
              if (c.variable != args[0].get<int32_t>() || c.value != args[1].get<int32_t>()) continue;
              for (Transfer& ct : c.transfers) {
                ct.from.insert(number);
                dm.doors[tile].insert(ct.to);
              }
            }
          }
        }
      }
    }
  }
  for (const Common& c : commons) demo.transfers.insert(demo.transfers.end(), c.transfers.begin(), c.transfers.end());
  return demo;
}

TEST(DemoDoorsTest, EveryTransferLandsBesideTheDoorBackFacingAway) {
  const Demo demo = ReadDemo();
  size_t besideDoors = 0;
  for (const Transfer& t : demo.transfers) {
    EXPECT_EQ(CheckTransfer(t, demo.maps), "");
    for (const auto& [door, leadsTo] : demo.maps.at(t.to).doors)
      for (int map : t.from)
        if (leadsTo.count(map) && StepDirection(door, t.landing) != 0) ++besideDoors;
  }
  EXPECT_GT(demo.transfers.size(), 40u) << "the transfers were not read";
  EXPECT_GT(besideDoors, 35u) << "the doors back were not found";
}

// The check itself, on a small room: a door at (2, 4) in the bottom wall leads to map 0, a
// touch trigger lies at (1, 3), a wall at (3, 3).
TEST(DemoDoorsTest, CheckNamesEveryWrongLanding) {
  DoorMap room;
  room.width = 5, room.height = 5;
  room.walkable.assign(5, std::vector<bool>(5, true));
  room.walkable[3][3] = false;
  room.doors[{2, 4}] = {0};
  room.touchTiles = {{1, 3}, {2, 4}};
  const std::map<int, DoorMap> maps{{7, room}};
  struct Case {
    Tile landing;
    int direction;
    std::set<int> from;
    const char* fault;  // what the message names; "" for a sound landing
  };
  const Case cases[] = {
      {{2, 3}, 8, {0}, ""},
      {{2, 3}, 2, {0}, "facing away"},    // faces the door
      {{2, 3}, 0, {0}, "facing away"},    // keeps whatever facing the player had
      {{2, 2}, 8, {0}, "beside the door"},  // two tiles off
      {{2, 4}, 8, {0}, "lands on a door"},
      {{1, 3}, 8, {0}, "touch trigger"},
      {{3, 3}, 8, {0}, "not walkable"},
      {{5, 3}, 8, {0}, "outside"},
      {{0, 0}, 2, {9}, ""},               // from a map no door leads back to
      {{0, 0}, 2, {9, 0}, "beside the door"},  // started from two maps, one has a door back
  };
  for (const Case& c : cases) {
    Transfer t{"case", c.from, 7, c.landing, c.direction};
    const std::string fault = CheckTransfer(t, maps);
    if (std::string(c.fault).empty()) {
      EXPECT_EQ(fault, "") << c.landing.x << "," << c.landing.y;
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.landing.x << "," << c.landing.y << ": " << fault;
    }
  }
}

}  // namespace
