// The path codes of the string command: a path between two tiles of the map, a path
// between two cells of a grid drawn in XY arrays, and the cost of reaching every cell of
// such a grid. All run the route search; every failure is a result text.
#include "interpreter/hidden_codes_path.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "gamedata/xy_array.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/hidden_code_params.h"
#include "interpreter/hidden_codes.h"
#include "map/game_map.h"
#include "map/path_following.h"
#include "map/route_search.h"

// With both flags, a text "X", 3 steps, 40 expansions and 5 ms becomes
// "3(=STEP)\nX\nTIME=5ms/EXE=40/STEP=3". The step line is put in front and the time line is added
// after, and neither step depends on the other.
void FormatPathStepReport(std::string& text, bool timeFlag, bool stepFlag, int64_t elapsedMs,
                          int32_t expanded, int32_t steps) {
  if (stepFlag) text = std::to_string(steps) + "(=STEP)\n" + text;
  if (timeFlag)
    text += "\nTIME=" + std::to_string(elapsedMs) + "ms/EXE=" + std::to_string(expanded) +
            "/STEP=" + std::to_string(steps);
}

void FormatElapsedTime(std::string& text, bool timeFlag, int64_t elapsedMs, int32_t expanded) {
  if (timeFlag) text += "\nTIME=" + std::to_string(elapsedMs) + "ms/EXE=" + std::to_string(expanded);
}

namespace {

// An XY array a path or a cost grid goes into: by name when one is given, else by number.
struct OutputArray {
  // The number is optional, so XY[0] stays distinct from no number given at all.
  std::optional<int32_t> number;
  std::string name;
  // A non-empty name wins over the number. Assigning a fresh XYArray throws away any rows the
  // array already held. Answers nullptr when neither was given, and callers then write no array.
  XYArray* Create() const {
    if (!name.empty()) return &(LiveXYArrays.byName[name] = XYArray{});
    if (number) return &(LiveXYArrays.byNumber[*number] = XYArray{});
    return nullptr;
  }
};

// The number is read only when its key is present; the name is always read, and Create treats an
// empty one as absent.
OutputArray ReadOutput(const std::string& text, const char* numberKey, const char* nameKey) {
  OutputArray out;
  if (HiddenHasKey(text, numberKey)) out.number = HiddenKeyNumber(text, numberKey, 0);
  out.name = HiddenKeyName(text, nameKey);
  return out;
}

// The options both path codes share.
struct PathOptions {
  bool positions, time, steps;
  int32_t length, limit;
};

// /EXE= falls back to -1, and any value other than -1 is the expansion limit. An absent key or an
// explicit -1 both give 10000.
PathOptions ReadPathOptions(const std::string& text) {
  const int32_t exe = HiddenKeyNumber(text, "/EXE=", -1);
  return PathOptions{HiddenHasKey(text, "/POS"), HiddenHasKey(text, "/TIME"),
                     HiddenHasKey(text, "/STEP"), HiddenKeyNumber(text, "/LEN=", 0),
                     exe != -1 ? exe : 10000};
}

// The step count is 0, so with /STEP a failure reads "0(=STEP)\n<<NoPath>>".
std::string NoPath(const PathOptions& o, const char* what = "<<NoPath>>", int64_t ms = 0,
                   int32_t expanded = 0) {
  std::string result = what;
  FormatPathStepReport(result, o.time, o.steps, ms, expanded, 0);
  return result;
}

// The four coordinates, each key searched from the one before; empty after the error text.
struct Coordinates {
  int32_t sx = 0, sy = 0, ex = 0, ey = 0;
};
// Each key is searched from where the one before was found, so the keys must come in the order SX,
// SY, EX, EY; a key written earlier than its predecessor is missed. "SX=" has no slash because it
// may follow the literal directly. The first missing key sets the error text.
std::optional<Coordinates> ReadCoordinates(const std::string& text, size_t from,
                                           std::string& error) {
  static constexpr const char* kKeys[4] = {"SX=", "/SY=", "/EX=", "/EY="};
  static constexpr const char* kMissing[4] = {"<<Error>> Missing SX=\"", "<<Error>> Missing SY=\"",
                                              "<<Error>> Missing EX=\"", "<<Error>> Missing EY=\""};
  int32_t values[4];
  size_t pos = from;
  for (int i = 0; i < 4; ++i) {
    pos = text.find(kKeys[i], pos);
    if (pos == std::string::npos) {
      error = kMissing[i];
      return std::nullopt;
    }
    values[i] = HiddenNumberAt(text, pos + std::strlen(kKeys[i]));
  }
  return Coordinates{values[0], values[1], values[2], values[3]};
}

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

// Runs the started search and answers the result text; fills the output array with the
// path's steps (or cells with /POS), at most kXYRowLimit rows.
std::string SearchAndReport(const PathOptions& o, bool useOccupancy, const OccupancyGrid& grid,
                            const OutputArray& output) {
  // The timing covers only RouteStep, not the text and array work that follows.
  const auto start = std::chrono::steady_clock::now();
  const bool found = RouteStep(o.limit, useOccupancy, grid);
  const int64_t ms = ElapsedMs(start);
  const int32_t expanded = RouteExpandedCount();
  // These checks run in this order. An exhausted search is a plain NoPath. Reaching the limit
  // answers TooFar whatever RouteStep returned. Only after both checks does a false result count
  // as NoPath.
  if (RouteIsExhausted()) return NoPath(o, "<<NoPath>>", ms, expanded);
  if (expanded >= o.limit) return NoPath(o, "<<NoPath/TooFar>>", ms, expanded);
  if (!found) return NoPath(o, "<<NoPath>>", ms, expanded);
  int32_t steps = 0;
  // With /POS the text lists cells (mode 1), otherwise directions; steps is filled by RouteToText
  // for the step report.
  std::string result = RouteToText(o.positions ? 1 : 0, o.length, steps);
  FormatPathStepReport(result, o.time, o.steps, ms, expanded, steps);
  // The output array is created only on success, so a failed search leaves any existing array
  // untouched.
  if (XYArray* array = output.Create()) {
    const std::vector<RouteCell> path = RouteExtractPath();
    // The path includes the start cell, so rows is one less than its size, capped at kXYRowLimit.
    // Example: cells (2,3),(3,3),(3,4) give 2 rows. Without /POS these rows are the moves
    // (1,0),(0,1); with /POS they are (3,3),(3,4).
    const size_t rows = std::min<size_t>(path.empty() ? 0 : path.size() - 1, kXYRowLimit);
    array->reserve(rows);
    for (size_t i = 1; i <= rows; ++i) {
      if (o.positions)
        array->push_back({path[i].first, path[i].second});
      else
        array->push_back({path[i].first - path[i - 1].first, path[i].second - path[i - 1].second});
    }
  }
  return result;
}

// A coordinate taken round a size (size > 0): one true remainder.
int32_t WrapInto(int32_t v, int32_t size) {
  // C++ % keeps the dividend's sign, so a negative remainder is moved up by size. Example: v=-1,
  // size=10 gives -1 and then 9; v=23 gives 3.
  const int64_t r = int64_t{v} % size;
  return static_cast<int32_t>(r < 0 ? r + size : r);
}

std::string FindPathDir(Game_EventInterpreter& self, const std::string& text) {
  const size_t literal = std::strlen(HiddenCodeLiteral(HiddenCode::kFindPathDir));
  // The mode number is read directly after the code literal.
  const int32_t mode = HiddenNumberAt(text, literal);
  if (mode != 4 && mode != 8) return "<<Error>> DIR => 4 or 8";
  std::string error;
  const std::optional<Coordinates> c = ReadCoordinates(text, literal, error);
  if (!c) return error;
  const PathOptions o = ReadPathOptions(text);
  // -999 means no mover. Any value of -7 or more builds occupancy, and -1 stands for the event
  // running this interpreter.
  int32_t mover = HiddenKeyNumber(text, "/MOVE_EV=", -999);
  const OutputArray output = ReadOutput(text, "/XY=", "/XYN=");

  // If the passage grid is not ready, the code answers a CONTINUE text instead of searching.
  if (!GameMap.BuildPassageGrid(true, 0, 0, kWholeMap, kWholeMap))
    return "<<CONTINUE>> Making Path Data";
  // The goal is tested in doubled coordinates and before any wrapping. The products are computed
  // in 64 bits, so a huge EX or EY fails the range test instead of overflowing.
  const int64_t gx = 2 * int64_t{c->ex}, gy = 2 * int64_t{c->ey};
  if (gx < INT32_MIN || gx > INT32_MAX || gy < INT32_MIN || gy > INT32_MAX ||
      !GameMap.IsPassable(static_cast<int>(gx), static_cast<int>(gy), 10, 0, false))
    return NoPath(o);
  const int32_t width = GameMap.GetWidth(), height = GameMap.GetHeight();
  if (width <= 0 || height <= 0) return NoPath(o);  // no map
  // Start and goal are wrapped only after the goal test. Example: width 20, SX=-1 gives 19.
  const int32_t sx = WrapInto(c->sx, width), ex = WrapInto(c->ex, width);
  const int32_t sy = WrapInto(c->sy, height), ey = WrapInto(c->ey, height);

  static const OccupancyGrid kNoOccupancy;
  std::optional<RebuildOccupancyGrid> occupancy;
  if (mover >= -7) {
    if (mover == -1) mover = self.mapEventId;
    occupancy.emplace(mover);
    // A nonzero occupancy value on the goal cell is freed so the goal itself does not block the
    // search.
    const int32_t v = occupancy->grid().At(ex, ey);
    if (v != 0) occupancy->FreeBlock(ex, ey, v);
  }
  // Either setter may throw invalid_argument, which is answered as NoPath before any search
  // starts.
  try {
    RouteSetNeighbourMode(mode == 8 ? 1 : 0);
    RouteSetGrid(GameMap.passageGrid, GameMap.loopVertical, GameMap.loopHorizontal);
  } catch (const std::invalid_argument&) {
    return NoPath(o);
  }
  // false selects the path search; XyMakeCostmapDir passes true for the cost spread.
  RouteStart(false, sx, sy, ex, ey);
  // Occupancy is built for movers -7 and above, but it is used only for -2 and above. For -7 to -3
  // the grid is built and the goal freed, yet the search ignores it.
  return SearchAndReport(o, mover >= -2, occupancy ? occupancy->grid() : kNoOccupancy, output);
}

// ---- The XY-array grid

struct XyInput {
  bool given = false;
  XYArray table;
  // The longest row's length, since rows of an XY array may differ.
  size_t width = 0;
};

// Reads one input table; false (with the result text) when a numbered array is missing.
bool ReadInput(const std::string& text, const char* numberKey, const char* nameKey,
               const char* label, XyInput& in, std::string& error) {
  // A numbered key takes precedence over a named one. A missing numbered array is an error, while
  // a missing name just counts as not given. The table is copied, so later reshaping leaves the
  // live array unchanged.
  const XYArray* source = nullptr;
  if (HiddenHasKey(text, numberKey)) {
    const int32_t number = HiddenKeyNumber(text, numberKey, 0);
    source = FindXYArrayByNumber(number);
    if (source == nullptr) {
      error = std::string("<<NoXYarray>>\n") + label + " = XY[" + std::to_string(number) +
              "] does not exist.";
      return false;
    }
  } else if (HiddenHasKey(text, nameKey)) {
    source = FindXYArrayByName(HiddenKeyName(text, nameKey));  // a missing name: not given
  }
  if (source != nullptr) {
    in.given = true;
    in.table = *source;
    for (const auto& row : in.table) in.width = std::max(in.width, row.size());
  }
  return true;
}

// Pads or truncates to rows × columns. New cells get fill and existing cells keep their values.
void Shape(XYArray& table, size_t rows, size_t columns, int32_t fill) {
  table.resize(rows);
  for (auto& row : table) row.resize(columns, fill);
}

// PassageBits of each "/DIR_XY=" direction bit: up, left, right, down, up-left, up-right,
// down-left, down-right.
uint8_t RemapDirections(int32_t value, bool four) {
  // Input bit b maps to kBits[b]; in 4-mode only the low four bits are read. Example: 3 (up and
  // left) gives 1|64 = 65.
  static constexpr uint8_t kBits[8] = {1, 64, 4, 16, 128, 2, 32, 8};
  uint8_t out = 0;
  for (int b = 0; b < (four ? 4 : 8); ++b)
    if ((value >> b) & 1) out |= kBits[b];
  return out;
}

struct XyGrid {
  std::vector<std::vector<uint8_t>> grid;
  XyInput costs;
  bool present = false;
};

// Builds the working grid from the three tables; answers false with the result text.
bool BuildXyGrid(const std::string& text, bool four, int32_t diagonalRule, bool costmap,
                 XyGrid& out, std::string& error) {
  XyInput pass, dirs;
  // The reads run in order and the first failure stops them, leaving its own error text.
  if (!ReadInput(text, "/OX_XY=", "/OX_XYN=", "\nOX_XY", pass, error) ||
      !ReadInput(text, "/DIR_XY=", "/DIR_XYN=", "\nDIR_XY", dirs, error) ||
      !ReadInput(text, "/COST_XY=", "/COST_XYN=", "\nCOST_XY", out.costs, error))
    return false;
  size_t rows = 0, columns = 0;
  // The working size is the largest row count and the largest width over the given tables.
  // Example: OX 3×5 and COST 4×2 give 4×5.
  for (const XyInput* in : {&pass, &dirs, &out.costs})
    if (in->given) {
      rows = std::max(rows, in->table.size());
      columns = std::max(columns, in->width);
    }
  if (pass.given && !pass.table.empty()) {
    Shape(pass.table, rows, columns, 0);
    const bool built = RouteBuildPassability(diagonalRule, pass.table, out.grid);
    // The grid counts as present when it has at least one column or when RouteBuildPassability
    // reports success.
    out.present = columns >= 1 || built;
  }
  if (dirs.given) {
    Shape(dirs.table, rows, columns, 0);
    for (auto& row : dirs.table)
      for (auto& v : row) v = RemapDirections(std::clamp(v, 0, 255), four);
    // With a passability grid, the direction bits mask it by AND; the grid takes the direction
    // table's row count.
    if (out.present) {
      out.grid.resize(dirs.table.size());
      for (size_t r = 0; r < out.grid.size(); ++r) {
        out.grid[r].resize(columns, 0);
        for (size_t col = 0; col < columns; ++col)
          out.grid[r][col] &= static_cast<uint8_t>(dirs.table[r][col] & 0xFF);
      }
    } else if (columns >= 1) {
      out.grid.assign(rows, std::vector<uint8_t>(columns, 0));
      for (size_t r = 0; r < rows; ++r)
        for (size_t col = 0; col < columns; ++col)
          out.grid[r][col] = static_cast<uint8_t>(dirs.table[r][col] & 0xFF);
      out.present = true;
    }
  }
  // A cost map always gets a cost table: all 1s when none is given. With no passability or
  // directions, every cell opens all eight directions (255).
  if (out.costs.given || costmap) {
    if (!out.costs.given) out.costs.table.clear();
    Shape(out.costs.table, rows, columns, 1);
    if (columns >= 1 && !out.present) {
      out.grid.assign(out.costs.table.size(), std::vector<uint8_t>(columns, 255));
      out.present = true;
    }
  }
  // An empty result becomes the NoMap error, which covers a run with no tables at all.
  if (!out.present || out.grid.empty() || out.grid.front().empty()) {
    error = "<<NoMap>> Map Size = 0";
    return false;
  }
  return true;
}

// The neighbour mode after the literal: "4", "8", "8+" or "8++".
bool ReadXyMode(const std::string& text, HiddenCode code, bool& four, int32_t& rule) {
  const size_t literal = std::strlen(HiddenCodeLiteral(code));
  // The mode is the whole text up to the first '/', so "8+" followed by a space matches none of
  // the forms. "4" is rule 0, "8" rule 1, "8+" rule 2 and "8++" rule 3.
  const size_t slash = text.find('/', literal);
  const std::string mode = text.substr(literal, slash == std::string::npos ? std::string::npos : slash - literal);
  four = mode == "4";
  rule = mode == "4" ? 0 : mode == "8" ? 1 : mode == "8+" ? 2 : mode == "8++" ? 3 : -1;
  return rule >= 0;
}

std::string XyFindPathDir(Game_EventInterpreter&, const std::string& text) {
  bool four = false;
  int32_t rule = 0;
  if (!ReadXyMode(text, HiddenCode::kXyFindPathDir, four, rule))
    return "<<Error>> DIR => not 4, 8, 8+, 8++";
  std::string error;
  const std::optional<Coordinates> c =
      ReadCoordinates(text, std::strlen(HiddenCodeLiteral(HiddenCode::kXyFindPathDir)), error);
  if (!c) return error;
  const PathOptions o = ReadPathOptions(text);
  const OutputArray output = ReadOutput(text, "/OUTPUT_XY=", "/OUTPUT_XYN=");
  XyGrid g;
  if (!BuildXyGrid(text, four, rule, false, g, error)) return error;
  // The goal lies in the grid (0 <= EX, EY) on an open cell.
  if (c->ex < 0 || c->ey < 0 || static_cast<size_t>(c->ex) >= g.grid.size() ||
      static_cast<size_t>(c->ey) >= g.grid[c->ex].size() || g.grid[c->ex][c->ey] == 0)
    return NoPath(o);
  // Coordinates go round the working grid's own size.
  const int32_t rows = static_cast<int32_t>(g.grid.size());
  // The goal test above indexes rows by EX and columns by EY, and wrapping uses the same axes.
  const int32_t columns = static_cast<int32_t>(g.grid.front().size());
  try {
    RouteSetNeighbourMode(four ? 0 : 1);
    RouteSetGrid(g.grid, false, false);
    // Costs are set only when a table was given, with max cost -1.
    if (g.costs.given) RouteSetCostMap(g.costs.table, -1);
  } catch (const std::invalid_argument&) {
    return NoPath(o);
  }
  RouteStart(false, WrapInto(c->sx, rows), WrapInto(c->sy, columns), WrapInto(c->ex, rows),
             WrapInto(c->ey, columns));
  // XY grids carry no occupancy.
  static const OccupancyGrid kNoOccupancy;
  return SearchAndReport(o, false, kNoOccupancy, output);
}

std::string XyMakeCostmapDir(Game_EventInterpreter&, const std::string& text) {
  bool four = false;
  int32_t rule = 0;
  if (!ReadXyMode(text, HiddenCode::kXyMakeCostmapDir, four, rule))
    return "<<Error>> DIR => not 4, 8, 8+, 8++";
  // Each key is searched after the previous one. The offsets 10, 3 and 4 are the key lengths.
  const size_t maxPos = text.find("/MAX_COST=");
  if (maxPos == std::string::npos) return "<<Error>> Missing /MAX_COST=\"";
  const size_t sxPos = text.find("SX=", maxPos);
  if (sxPos == std::string::npos) return "<<Error>> Missing /SX=\"";
  const size_t syPos = text.find("/SY=", sxPos);
  if (syPos == std::string::npos) return "<<Error>> Missing /SY=\"";
  const int32_t maxCost = HiddenNumberAt(text, maxPos + 10);
  const int32_t sx = HiddenNumberAt(text, sxPos + 3), sy = HiddenNumberAt(text, syPos + 4);
  const bool timeFlag = HiddenHasKey(text, "/TIME");
  const int32_t exe = HiddenKeyNumber(text, "/EXE=", -1);
  // The cost spread defaults to 2500 expansions, not the path codes' 10000.
  const int32_t limit = exe != -1 ? exe : 2500;
  const OutputArray output = ReadOutput(text, "/OUTPUT_XY=", "/OUTPUT_XYN=");
  std::string error;
  XyGrid g;
  if (!BuildXyGrid(text, four, rule, true, g, error)) return error;
  // Built with zero timings because it can answer before any search runs.
  std::string noStart = "<<NoStartXY>>";
  FormatElapsedTime(noStart, timeFlag, 0, 0);
  if (sx == -1 && sy == -1) return noStart;
  try {
    RouteSetNeighbourMode(four ? 0 : 1);
    RouteSetGrid(g.grid, false, false);
    RouteSetCostMap(g.costs.table, maxCost);
  } catch (const std::invalid_argument&) {
    return noStart;
  }
  // true selects the cost spread; the goal -99 is not a cell.
  RouteStart(true, sx, sy, -99, -99);
  if (!RouteHasStart()) return noStart;  // a start outside the grid spreads nothing
  const auto start = std::chrono::steady_clock::now();
  RouteCostStep(limit);
  const int64_t ms = ElapsedMs(start);
  const int32_t expanded = RouteExpandedCount();
  // Costs are flat by x: index x*columns+y. The text puts one y per line, walking x, with a comma
  // after each value. Example: rows 2, columns 3 gives the first line "c[0],c[3],".
  const std::vector<int32_t> costs = RouteCostGrid();
  const size_t rows = static_cast<size_t>(RouteRows()), columns = static_cast<size_t>(RouteColumns());
  std::string result;
  for (size_t y = 0; y < columns; ++y) {
    for (size_t x = 0; x < rows; ++x) {
      result += std::to_string(costs[x * columns + y]);
      result += ',';
    }
    result += '\n';
  }
  FormatElapsedTime(result, timeFlag, ms, expanded);
  if (XYArray* array = output.Create()) {
    // The array is indexed [x][y], the way the grid is.
    array->assign(rows, std::vector<int32_t>(columns));
    for (size_t x = 0; x < rows; ++x)
      for (size_t y = 0; y < columns; ++y) (*array)[x][y] = costs[x * columns + y];
  }
  return result;
}

}  // namespace

void RegisterPathHiddenCodes() {
  RegisterHiddenCode(HiddenCode::kFindPathDir, FindPathDir);
  RegisterHiddenCode(HiddenCode::kXyFindPathDir, XyFindPathDir);
  RegisterHiddenCode(HiddenCode::kXyMakeCostmapDir, XyMakeCostmapDir);
}
