// "<<DATA_TO_XY/": the block [SX..EX] x [SY..EY] of a source assigned, added, subtracted,
// multiplied or divided into an XY array from (TX, TY) on. Sources: an XY array by number
// or by name, a number, a database type (data x, field y), and the current map's chips,
// passability, passage bits and tags (tile x, y). Every failure is a result text, and the
// target is touched only after all checks, the store's size limit among them, have passed.
#include "interpreter/hidden_codes_data_to_xy.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "gamedata/database.h"
#include "gamedata/xy_array.h"
#include "gamedata/xy_files.h"
#include "interpreter/database_cells.h"
#include "interpreter/hidden_code_params.h"
#include "interpreter/hidden_codes.h"
#include "map/game_map.h"
#include "map/map_units.h"

namespace {

// The operations by their key, tested in this order ("/TO/=/" before "/TO/").
struct Operation {
  const char* key;
  int op;  // DatabaseOperator's number
  const char* shown;
};
constexpr Operation kOperations[] = {
    {"/TO+=/", 1, "] [+]=> XY["}, {"/TO-=/", 2, "] [-]=> XY["}, {"/TO*=/", 3, "] [*]=> XY["},
    {"/TO/=/", 4, "] [/]=> XY["}, {"/TO/", 0, "] => XY["},       {"/TO=/", 0, "] => XY["},
};
constexpr int64_t kSizeLimit = kXYRowLimit;

// A source: its last x and y (-1 for none) and its value at (x, y); an XY array is read
// through its rows.
struct Source {
  int64_t lastX = -1;
  int64_t lastY = -1;
  bool constant = false;
  const XYArray* array = nullptr;
  std::function<int32_t(int32_t, int32_t)> at;

  int32_t Value(int32_t x, int32_t y) const {
    if (!array) return at(x, y);
    // Cells past the end of a shorter row read 0.
    const size_t r = static_cast<size_t>(x), c = static_cast<size_t>(y);
    return r < array->size() && c < (*array)[r].size() ? (*array)[r][c] : 0;
  }
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

Source ArraySource(const XYArray* array) {
  Source s;
  if (!array) {
    s.at = [](int32_t, int32_t) { return 0; };
    return s;
  }
  s.array = array;
  s.lastX = static_cast<int64_t>(array->size()) - 1;
  size_t widest = 0;
  for (const auto& row : *array) widest = std::max(widest, row.size());
  s.lastY = static_cast<int64_t>(widest) - 1;
  return s;
}

Source DatabaseSource(Database& db, int32_t type) {
  Source s;
  if (type >= 0) {
    s.lastX = std::max(db.DataCount(type), 0) - 1;
    s.lastY = std::max(db.FieldCount(type), 0) - 1;
  }
  s.at = [&db, type](int32_t x, int32_t y) { return static_cast<int32_t>(db.ReadInt(type, x, y)); };
  return s;
}

// The first layer from the top layer in use down whose value answers nonzero.
int32_t FromTop(const std::function<int32_t(int)>& value) {
  const MapFileData& data = GameMap.mapData;
  const int held = std::clamp<int>(data.layerCount, 0, static_cast<int>(data.layers.size()));
  const int top = std::min(held, MapLayerSetting()) - 1;
  for (int layer = top; layer >= 0; --layer)
    if (const int32_t v = value(layer); v != 0) return v;
  return 0;
}

Source MapSource(const std::string& kind) {
  Source s;
  s.lastX = std::max(GameMap.GetWidth(), 0) - 1;
  s.lastY = std::max(GameMap.GetHeight(), 0) - 1;
  if (kind == "CHIP") {
    s.at = [](int32_t x, int32_t y) {
      return FromTop([&](int layer) { return std::max(GameMap.ChipAt(2 * x, 2 * y, layer), 0); });
    };
  } else if (kind == "OX") {
    s.at = [](int32_t x, int32_t y) { return GameMap.IsPassable(2 * x, 2 * y, 0, 0, true) ? 1 : 0; };
  } else if (kind == "DIR") {
    const bool finished = GameMap.BuildPassageGrid(true, 0, 0, kWholeMap, kWholeMap);
    s.at = [finished](int32_t x, int32_t y) -> int32_t {
      const auto& grid = GameMap.passageGrid;
      const size_t r = static_cast<size_t>(x), c = static_cast<size_t>(y);
      return finished && r < grid.size() && c < grid[r].size() ? grid[r][c] : 0;
    };
  } else if (kind == "TAG") {
    s.at = [](int32_t x, int32_t y) {
      return FromTop([&](int layer) {
        const int chip = GameMap.ChipAt(2 * x, 2 * y, layer);
        const auto& tags = GameMap.chipTags;
        return chip >= 0 && static_cast<size_t>(chip) < tags.size() ? int32_t{tags[static_cast<size_t>(chip)]} : 0;
      });
    };
  } else {
    s.at = [](int32_t, int32_t) { return 0; };
  }
  return s;
}

// The source its text names; false when none does.
bool FindSource(const std::string& name, Source& s) {
  if (StartsWith(name, "XYN=")) {
    s = ArraySource(FindXYArrayByName(name.substr(4)));
  } else if (StartsWith(name, "XY=")) {
    s = ArraySource(FindXYArrayByNumber(HiddenNumberAt(name, 3)));
  } else if (StartsWith(name, "NUM=")) {
    const int32_t number = HiddenNumberAt(name, 4);
    s.lastX = s.lastY = 0;
    s.constant = true;
    s.at = [number](int32_t, int32_t) { return number; };
  } else if (name.size() >= 5 && name.compare(1, 3, "DB=") == 0 && (name[0] == 'U' || name[0] == 'C' || name[0] == 'S')) {
    Database& db = name[0] == 'U' ? UserDatabase : name[0] == 'C' ? VariableDatabase : SystemDatabase;
    s = DatabaseSource(db, HiddenNumberAt(name, 4));
  } else if (StartsWith(name, "MAP_")) {
    s = MapSource(name.substr(4));
  } else {
    return false;
  }
  return true;
}

// The target array by number or by name.
struct Target {
  bool named = false;
  int32_t number = 0;
  std::string name;
  XYArray& Array() const {
    if (named) ResizeXYRowsByName(name, GetXYArrayRowCountByName(name));
    else ResizeXYRowsByNumber(number, GetXYArrayRowCountByNumber(number));
    return named ? *FindXYArrayByName(name) : *FindXYArrayByNumber(number);
  }
};

std::string Decimal(int64_t v) { return std::to_string(v); }

}  // namespace

std::string PerformDataToXy(Game_EventInterpreter&, const std::string& text) {
  const size_t literal = std::string(HiddenCodeLiteral(HiddenCode::kDataToXy)).size();
  const size_t slash = text.find('/', literal);
  const std::string name = text.substr(literal, slash == std::string::npos ? std::string::npos : slash - literal);
  if (name.empty()) return "<<Error>> DATA_NAME => not found";
  const Operation* operation = nullptr;
  for (const Operation& o : kOperations) {
    if (text.find(o.key) != std::string::npos) {
      operation = &o;
      break;
    }
  }
  if (!operation) return "<<Error>> Missing \"TO(TO=) or TO+= or TO-= or TO*= or TO/=\"";

  int64_t sx = HiddenKeyNumber(text, "SX=", 0);
  int64_t sy = HiddenKeyNumber(text, "/SY=", 0);
  int64_t ex = HiddenKeyNumber(text, "/EX=", -1);
  int64_t ey = HiddenKeyNumber(text, "/EY=", -1);
  const size_t eyAt = text.find("/EY=");
  const size_t txFrom = eyAt == std::string::npos ? 0 : eyAt;
  const size_t txAt = text.find("TX=", txFrom);
  const int64_t tx = HiddenKeyNumber(text, "TX=", 0, txFrom);
  const int64_t ty = HiddenKeyNumber(text, "/TY=", 0, txAt == std::string::npos ? 0 : txAt);
  if (tx < 0) return "<<Error>> \"TARGET_X\" < 0 ";
  if (ty < 0) return "<<Error>> \"TARGET_Y\" < 0 ";
  Target target;
  if (HiddenHasKey(text, "/TARGET_XY=")) {
    target.number = HiddenKeyNumber(text, "/TARGET_XY=", 0);
  } else if (HiddenHasKey(text, "/TARGET_XYN=")) {
    target.named = true;
    target.name = HiddenKeyName(text, "/TARGET_XYN=");
  } else {
    return "<<Error>> Missing \"TARGET_XY=\" or \"TARGET_XYN=\"";
  }
  Source source;
  if (!FindSource(name, source)) return "<<Error>> No Matching Input Data => [" + name + "]";

  sx = std::max<int64_t>(sx, 0);
  sy = std::max<int64_t>(sy, 0);
  if (!source.constant) {
    ex = std::min(ex, source.lastX);
    ey = std::min(ey, source.lastY);
  }
  if (ex < 0) ex = std::max(source.lastX, sx);
  if (ey < 0) ey = std::max(source.lastY, sy);
  if (ex < sx) return "<<Error>> SX > EX";
  if (ey < sy) return "<<Error>> SY > EY";
  if (ex == sx) return "<<Error>> input X size = 0";
  if (ey == sy) return "<<Error>> input Y size = 0";
  // The target's last row and cell must stay inside the store (and so must the block).
  const int64_t rows = tx + (ex - sx) + 1;
  const int64_t cells = ty + (ey - sy) + 1;
  if (rows > kSizeLimit || cells > kSizeLimit) return "<<Error>> XY Size Limit 10000";

  XYArray& array = target.Array();
  // The block is read as it was before the target changes, also from the target itself.
  XYArray before;
  if (source.array == &array) {
    before = array;
    source.array = &before;
  }
  if (array.size() < static_cast<size_t>(rows)) array.resize(static_cast<size_t>(rows));
  for (int64_t r = 0; r < rows; ++r) {
    std::vector<int32_t>& row = array[static_cast<size_t>(r)];
    if (row.size() < static_cast<size_t>(cells)) row.resize(static_cast<size_t>(cells), 0);
  }
  for (int64_t i = 0; i <= ex - sx; ++i) {
    std::vector<int32_t>& row = array[static_cast<size_t>(tx + i)];
    for (int64_t j = 0; j <= ey - sy; ++j) {
      int32_t& cell = row[static_cast<size_t>(ty + j)];
      cell = DatabaseOperator(operation->op, cell, source.Value(static_cast<int32_t>(sx + i), static_cast<int32_t>(sy + j)));
    }
  }
  return "1 <<OK>>\n" + name + "[" + Decimal(sx) + "," + Decimal(sy) + " ~ " + Decimal(ex) + "," + Decimal(ey) +
         operation->shown + Decimal(tx) + "," + Decimal(ty) + "]";
}
