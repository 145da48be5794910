// Fuzzes the event commands as the interpreter runs them: the input decodes into a short
// command list (codes of the command table, integer arguments leaning to the edges: 0, -1,
// 1, the int32 limits, the first and last ids of the variable ranges; a few texts; any
// indent), which the root runs as common event 7 or as a map event's page, with or
// without the speed-up pass, for a few frames. The kit runs headless once per process;
// every input starts from a reset world on a scratch game folder with a few files, made
// afresh.
//
// Left out, since they leave the run or the machine rather than the game data:
//   175 end game and 174 return to title (they only end the run here),
//   260 download (the network),
//   10001 with 14 (the restart starts the program again).
// Every frame has a small command budget (the endless-loop report ends it), so a list
// that loops costs microseconds, not the frame limit's millions of commands; a picture
// range is narrowed to a few IDs for the same reason; reports past the first few of an
// input are dropped.
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/event_frame.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/event_runner.h"
#include "interpreter/speedup.h"
#include "map/event_seams.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/dx.h"

namespace {

constexpr int kCommandBudget = 400;  // commands per interpreter and frame
constexpr size_t kMaxCommands = 24;
constexpr size_t kMaxArgs = 28;
constexpr size_t kMaxStrings = 3;
constexpr int kMapWidth = 20;
constexpr int kMapHeight = 15;

constexpr int32_t kCodes[] = {
    101, 102, 104, 105, 106, 107, 111, 112, 121, 122, 123, 124, 125, 126, 130, 140, 141, 150,
    151, 160, 161, 162, 170, 171, 172, 173, 176, 177, 178, 179, 180, 201, 202, 210, 211,
    213, 220, 221, 222, 230, 231, 240, 241, 242, 250, 251, 252, 255, 256, 257, 270, 280, 281,
    290, 300, 401, 402, 420, 421, 498, 499, 0, 1, 103, 1002, kEndOfListCode, 10001,
    // The speed-up pass's forms, as a data file may hold them.
    103000, 111000, 111003, 111006, 171000, 176000, 179000, 210000, 210013, 210041, 250100,
    250101, 255000, 255152, 255304, 420000, 498000, 498001};

constexpr int32_t kRangeEdges[] = {
    variable_id::kMapSelfFirst,         variable_id::kThisMapSelfFirst,   variable_id::kMapSelfLast,
    variable_id::kOldCommonSelfFirst,   variable_id::kThisCommonSelfFirst, variable_id::kVariableSetFirst,
    variable_id::kVariableSetLast,      variable_id::kStringFirst,        variable_id::kStringLast,
    variable_id::kRandomFirst,          variable_id::kSystemFirst,        variable_id::kEventInfoFirst,
    variable_id::kPartyInfoFirst,       variable_id::kThisEventInfoFirst, variable_id::kSystemStringFirst,
    variable_id::kCommonSelfFirst,      variable_id::kCommonSelfLast,     variable_id::kUserDatabaseFirst,
    variable_id::kVariableDatabaseFirst, variable_id::kSystemDatabaseFirst, variable_id::kSystemDatabaseLast,
    15000700,  // self variables of common event 7
};

const char* const kTexts[] = {
    "", "a", "a.png", "Data/a.png", "Data/a.txt", "Data/a.csv", "Data/none.png", "Data/", "Data/*",
    "../a.txt", "Save/x.dat", "\\v[1]", "\\s[0]", "\\cself[5]", "\\v[\\v[1]]", "\\udb[0:0:0]",
    "\\f[9]x\\c[2]", "<<GET_FILE_EXIST>>Data/*", "0=>1", "1,2\n3,4", "a\tb\n", "\\",
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<int32_t>(v);
  }
  int32_t Argument() {
    const uint8_t tag = Byte();
    switch (tag % 16) {
      case 0: return 0;
      case 1: return -1;
      case 2: return 1;
      case 3: return INT32_MAX;
      case 4: return INT32_MIN;
      case 5: return variable_id::kLiteralBound - 1 + (Byte() % 3);
      case 6:
      case 7:
      case 8: {
        const int32_t edge = kRangeEdges[Byte() % (sizeof(kRangeEdges) / sizeof(kRangeEdges[0]))];
        return edge + static_cast<int8_t>(Byte());
      }
      case 9:
      case 10:
      case 11: return static_cast<int8_t>(Byte());
      case 12: return Word();
      case 13: return static_cast<int32_t>(1u << (Byte() % 32));  // a flag bit
      case 14: return static_cast<int32_t>(Byte()) << 8 | Byte();
      default: return static_cast<int32_t>(static_cast<uint32_t>(Byte()) << (8 * (Byte() % 4)));
    }
  }
  std::string Text() {
    const uint8_t tag = Byte();
    if (tag < 200) return kTexts[tag % (sizeof(kTexts) / sizeof(kTexts[0]))];
    std::string s;
    for (int n = Byte() % 16; n > 0 && !Empty(); --n) {
      char c = static_cast<char>(Byte());
      if (c == '/' || c == ':') c = '_';  // names stay in the game folder's tree
      s += c;
    }
    return s;
  }

  // A move route: its options and a few moves of any code with a few arguments.
  MoveRoute Route() {
    MoveRoute r;
    for (uint8_t& o : r.options) o = Byte();
    for (int n = Byte() % 6; n > 0; --n) {
      MoveCommand& m = r.commands.emplace_back();
      m.code = Byte();
      for (int k = Byte() % 5; k > 0; --k) m.intArgs.push_back(Argument());
      if (Byte() & 1) m.text = Text();
    }
    return r;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A picture range is up to 32767 pictures, each set up from its file: a second or more a
// command. The range's two IDs are made small literals (the rest stays as drawn).
void NarrowPictureRange(IntList& args) {
  constexpr uint32_t kRangeBit = 1u << 24;
  if (args.size() < 2 || (static_cast<uint32_t>(args[1]) & kRangeBit) == 0) return;
  for (size_t i : {size_t{2}, size_t{3}, size_t{6}, size_t{15}})
    if (i < args.size()) args[i] &= 15;
}

std::string& PngBytes() {
  static std::string bytes;
  return bytes;
}

std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  return folder;
}

int& ReportCount() {
  static int count = 0;
  return count;
}

// Reports are logged, never shown; past the first few of an input they are dropped, as a
// list that reports in a loop would log thousands a frame.
void QuietReports() {
  ReportCount() = 0;
  ReportHooks.reportsDropped = [](bool) { return ++ReportCount() > 16; };
  ReportHooks.gameEnding = [] { return false; };
  ReportHooks.presentBox = [](const std::string&, const std::string&, const std::string&) {};
  ReportHooks.waitForKey = [] {};
}

void BuildWorld() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  RegisterSubsystemHooks();
  ResetGameState();
  // The graphics driver keeps a few allocations of its start-up for good.
  __lsan_disable();
  DxInitOptions o;
  o.width = 160;
  o.height = 120;
  o.hidden = true;
  if (DxInit(o) != 0) std::abort();
  __lsan_enable();
  const char* tmp = std::getenv("TMPDIR");
  // A folder of this process: workers that run side by side each remake their own.
  Folder() = std::filesystem::path(tmp ? tmp : "/tmp") / ("fuzz_event_commands." + std::to_string(getpid()));
  std::filesystem::create_directories(Folder());
  const std::filesystem::path png = Folder() / "image.png";
  const int soft = DxCreateSoftImage(4, 4);
  DxSaveSoftImagePng(png.string(), soft);
  DxDeleteSoftImage(soft);
  std::ifstream in(png, std::ios::binary);
  PngBytes().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game folder as every input finds it: the commands write, rename and remove files.
void RemakeFolder() {
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  std::filesystem::create_directories(Folder() / "Data", ec);
  std::ofstream(Folder() / "Data/a.png", std::ios::binary) << PngBytes();
  std::ofstream(Folder() / "Data/a.txt") << "line 1\nline 2\n";
  std::ofstream(Folder() / "Data/a.csv") << "1,2,3\n4,5,6\n";
}

// A map event `id` at (x, y) whose only page runs the list.
void AddEvent(int id, const EventCommandList& list, int x, int y) {
  GameMap.eventIndexById[id] = static_cast<int>(GameMap.events.size());
  Game_Event& e = GameMap.events.emplace_back();
  e.id = id;
  e.x = x;
  e.y = y;
  e.data.id = id;
  e.data.pages.assign(1, EventPage{});
  e.data.pages[0].commands = list;
  e.page = e.data.pages[0];
  e.pageIndex = e.appliedPageIndex = 0;
  e.commands = std::make_shared<const EventCommandList>(list);
}

// Three types of three rows in each database: a text field and two number fields.
void FillDatabase(Database& db) {
  db.types.clear();
  db.typeInfos.clear();
  for (int t = 0; t < 3; ++t) {
    DatabaseType type;
    DatabaseTypeInfo info;
    type.fieldCodes = {2000, 1000, 1001};
    info.typeName = "t" + std::to_string(t);
    info.fieldNames = {"name", "a", "b"};
    info.fieldDefaults = {0, 0, 0};
    type.rows.assign(3, DatabaseRow{});
    info.dataNames.clear();
    for (int d = 0; d < 3; ++d) {
      type.rows[static_cast<size_t>(d)].ints = {d, t};
      type.rows[static_cast<size_t>(d)].strings = {"Data/a.png"};
      info.dataNames.push_back("d" + std::to_string(d));
    }
    db.types.push_back(std::move(type));
    db.typeInfos.push_back(std::move(info));
  }
}

void ResetWorld(uint8_t mode) {
  ResetGameState();
  QuietReports();
  RemakeFolder();
  GameFolder = Folder().string() + "/";
  static constexpr int16_t kVersions[] = {300, 334, 350, 360};
  GameDataVersion = kVersions[mode & 3];
  SceneNumber = 1;
  GameCommonEvents.SetCount(8);
  GameMap.mapId = 1;
  GameMap.mapWidth = kMapWidth;
  GameMap.mapHeight = kMapHeight;
  GameMap.mapData.layerCount = 3;
  GameMap.mapData.layers.assign(3, IntTable(kMapWidth, IntList(kMapHeight, 0)));
  GameMap.chipAttributes.assign(64, 0);
  GameMap.chipAttributesBase.assign(64, 0);
  GameMap.chipTags.assign(64, 0);
  GamePlayer.x = 10;
  GamePlayer.y = 10;
  ResetVariableStore();
  FillDatabase(UserDatabase);
  FillDatabase(VariableDatabase);
  FillDatabase(SystemDatabase);
}

// One frame of the interpreters, each with the small budget.
void Frame() {
  CommandsThisFrame = kFrameCommandLimit - kCommandBudget;
  LoadedThisFrame = false;
  LastPlayerStartedEvent = -1;
  if (MapRefreshRequested()) LiveEventRunner().RefreshMapEvents();
  Game_EventInterpreter& root = RootInterpreter();
  root.Run();
  root.ClearAutoRunCounts();
  CommandsThisFrame = kFrameCommandLimit - kCommandBudget;
  RunParallelCommonEvents();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool built = (BuildWorld(), true);
  (void)built;
  if (size < 2 || size > 2048) return 0;
  Reader in(data, size);
  const uint8_t mode = in.Byte();
  const int frames = 1 + in.Byte() % 8;
  ResetWorld(mode);

  EventCommandList list;
  while (!in.Empty() && list.size() < kMaxCommands) {
    EventCommand c;
    const int32_t code = kCodes[in.Byte() % (sizeof(kCodes) / sizeof(kCodes[0]))];
    const uint8_t indent = in.Byte();
    c.indent = indent < 192 ? indent % 4 : indent;
    c.args = {code};
    for (size_t n = in.Byte() % kMaxArgs; n > 0; --n) c.args.push_back(in.Argument());
    if (code == 10001 && c.args.size() > 1 && c.args[1] == 14) c.args[1] = 19;
    if (code == 150) NarrowPictureRange(c.args);
    for (size_t n = in.Byte() % (kMaxStrings + 1); n > 0; --n) c.strings.push_back(in.Text());
    if (code == 201) c.route.push_back(in.Route());
    list.push_back(std::move(c));
  }
  list.emplace_back().args = {kEndOfListCode};

  // Common event 6 holds the list too, for the calls by number; 7 is the one the root runs.
  for (int n : {6, 7}) GameCommonEvents.events[static_cast<size_t>(n)].commands = list;
  AddEvent(1, list, 3, 4);
  AddEvent(2, EventCommandList{EventCommand{}}, 5, 5);
  if (mode & 4) PrecompileCommonEvents();
  StartEventInterpreters(60);
  Game_EventInterpreter& root = RootInterpreter();
  if (mode & 8) {
    const Game_Event& e = GameMap.events[0];
    root.Start(*e.commands, e.id, -1, 0, 0);
  } else {
    root.StartCommonEvent(7, -1, -1);
  }
  for (int f = 0; f < frames; ++f) Frame();
  RootInterpreter().Reset(true);
  LiveEventRunner().parallelCommonEvents.clear();
  return 0;
}
