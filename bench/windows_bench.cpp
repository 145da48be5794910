// The message and choice windows' share of a map-scene frame: a four-line message shown
// with a ten-choice window open below it (frame, blinking cursor, page-arrow images),
// both updated, drawn and presented, against the same frame with no window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/subsystem_hooks.h"
#include "bench_support.h"
#include "windows_world.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "map/map_units.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "text/choice_window.h"
#include "text/font_settings.h"
#include "text/message_window.h"
#include "text/window_requests.h"

namespace {

// Fills a w x h soft image with a repeating pattern and saves it as a PNG: red rises by 40 across
// each run of 6 columns (0 to 200), green by 30 down each run of 8 rows (0 to 210), blue stays 200
// and alpha 255; pixel (7, 9), for example, gets red 40 and green 30.
void WritePng(const std::string& path, int w, int h) {
  int soft = DxCreateSoftImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) DxSetSoftImagePixel(soft, x, y, 40 * (x % 6), 30 * (y % 8), 200, 255);
  DxSaveSoftImagePng(path, soft);
  DxDeleteSoftImage(soft);
}

// Type 10 of the system database names the three window images.
void WindowImageTypes() {
  // The whole system database is replaced, and types 0 to 10 are all built so that index 10
  // exists; each row gets one string slot and one int slot, matching the two field codes and the
  // names "file" and "frames".
  SystemDatabase = Database{};
  SystemDatabase.kind = kSystemDatabaseKind;
  for (int t = 0; t <= 10; ++t) {
    DatabaseType type;
    type.fieldCodes = {2000, 1000};
    type.rows.assign(3, DatabaseRow{});
    for (DatabaseRow& row : type.rows) {
      row.strings.assign(1, std::string());
      row.ints.assign(1, 0);
    }
    DatabaseTypeInfo info;
    info.fieldNames = {"file", "frames"};
    info.fieldDefaults = {0, 0};
    info.dataNames = {"a", "b", "c"};
    SystemDatabase.types.push_back(std::move(type));
    SystemDatabase.typeInfos.push_back(std::move(info));
  }
  // Row 0 is the arrow image with 4 frames, row 1 the frame image with 0, and row 2 the cursor
  // image with 2.
  auto& rows = SystemDatabase.types[10].rows;
  rows[0].strings[0] = "arrow.png";
  rows[0].ints[0] = 4;
  rows[1].strings[0] = "frame.png";
  rows[2].strings[0] = "cursor.png";
  rows[2].ints[0] = 2;
}

// The static flag makes the set-up run once per process, shared by both benchmarks; a failed
// headless start leaves it false, so a later call tries again. The images and the type-10 rows are
// made before the two loads that follow them.
bool StartWorld() {
  static bool started = false;
  if (started) return true;
  if (!benchsupport::StartHeadlessKit(640, 480)) return false;
  RegisterSubsystemHooks();
  benchsupport::FreshWindowsPlayState();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "windows_bench";
  std::filesystem::create_directories(folder);
  // Both folders are the scratch folder, so the PNGs written under DataFolderPath land in the game
  // folder.
  GameFolder = DataFolderPath = folder.string() + "/";
  WritePng(DataFolderPath + "arrow.png", 16, 64);
  WritePng(DataFolderPath + "frame.png", 48, 48);
  WritePng(DataFolderPath + "cursor.png", 48, 96);
  WindowImageTypes();
  LiveMessageWindow.LoadSkin();
  LiveChoiceWindow.LoadImages();
  started = true;
  return true;
}

// Ten newline-ended choice lines with Count 10, then 20 update rounds in the frame loop's order
// (choice before message), after which BM_WindowsFrame checks that both windows show.
void OpenWindows() {
  WindowRequests.message.Text = "The first line of the message\nand its second line\nthe third\nand the fourth";
  WindowRequests.message.ChoiceFollows = 1;
  WindowRequests.choice.Texts.clear();
  for (int i = 0; i < 10; ++i) WindowRequests.choice.Texts += "Choice number " + std::to_string(i) + "\n";
  WindowRequests.choice.Count = 10;
  for (int i = 0; i < 20; ++i) {
    LiveChoiceWindow.Update(GetPictureFileName);
    LiveMessageWindow.Update(GetPictureFileName);
  }
}

// The baseline: only the clear and present that BM_WindowsFrame also pays, so the difference is
// the windows' share.
void BM_EmptyFrame(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  for (auto _ : state) {
    DxClearDrawScreen();
    DxPresent();
  }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_WindowsFrame(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  OpenWindows();
  if (!LiveChoiceWindow.Showing || !LiveMessageWindow.Showing) {
    state.SkipWithError("the windows did not open");
    return;
  }
  // Each pass repeats the updates of OpenWindows, then draws the message first and the choice
  // second between the clear and the present.
  for (auto _ : state) {
    LiveChoiceWindow.Update(GetPictureFileName);
    LiveMessageWindow.Update(GetPictureFileName);
    DxClearDrawScreen();
    LiveMessageWindow.Draw();
    LiveChoiceWindow.Draw();
    DxPresent();
  }
}
BENCHMARK(BM_WindowsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
