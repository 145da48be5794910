// A choice whose one option is megabytes long, from the choice command to the window that
// shows it, frame by frame as the map scene has them: the interpreter's run, the choice and
// message windows' updates, their drawing and the glyph batch handed to the renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/subsystem_hooks.h"
#include "bench_support.h"
#include "windows_world.h"
#include "display/scene_requests.h"
#include "foundation/game_state_reset.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "map/map_units.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "text/choice_window.h"
#include "text/font_settings.h"
#include "text/message_window.h"
#include "text/window_requests.h"

namespace {

constexpr int32_t kChoiceCode = 102;
constexpr int kMostFrames = 5000;

bool StartWorld() {
  static bool started = false;
  if (started) return true;
  if (!benchsupport::StartHeadlessKit(640, 480)) return false;
  RegisterSubsystemHooks();
  started = true;
  return true;
}

// A fresh play state on a 640 x 480 screen: the choice shows at once when laid out.
void FreshWorld() {
  benchsupport::FreshWindowsPlayState();
  if (LiveVariables.variableSets.empty()) LiveVariables.variableSets.assign(1, {});
  if (LiveVariables.variableSets[0].size() < 2) LiveVariables.variableSets[0].resize(2);
  LiveVariables.variableSets[0][1] = 7;
}

EventCommand Command(std::initializer_list<int32_t> args, StringList strings = {}) {
  EventCommand c;
  c.args.assign(args);
  c.strings = std::move(strings);
  return c;
}

double MsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

struct ChoiceFrames {
  double firstFrame = 0;  // the frame the command runs in
  double worstFrame = 0;
  double worstLaterFrame = 0;  // the frames after it: the window's own
  int framesToShow = 0;   // until the window draws its text
  bool shown = false;
};

// A map-scene frame's share of the choice: the interpreter (whose first run is the choice
// command), the windows' updates and drawing, the glyphs handed to the renderer.
void Frame(Game_EventInterpreter& in) {
  CommandsThisFrame = 0;
  in.Run();
  LiveChoiceWindow.Update(GetPictureFileName);
  LiveMessageWindow.Update(GetPictureFileName);
  DxClearDrawScreen();
  LiveMessageWindow.Draw();
  LiveChoiceWindow.Draw();
  DxFlushTextBatch();
}

bool ChoiceShown() {
  const ChoiceWindow& w = LiveChoiceWindow;
  return w.Showing && w.Visible && w.OpenDelay <= 0 && !w.Renderer.LayingOut();
}

// Runs the choice {option, "No"} from its command until the window shows it, then two
// frames more (the text drawn).
ChoiceFrames RunChoice(const std::string& option) {
  FreshWorld();
  // A short choice first: the glyphs are cached, as in a game that showed one before.
  Game_EventInterpreter warm;
  warm.ownCommands = {Command({kChoiceCode, 2}, {"abc", "No"}), Command({kEndOfListCode})};
  warm.Start(warm.ownCommands, -1, -1, -1, -1);
  for (int i = 0; i < 10; ++i) Frame(warm);
  LiveChoiceWindow.Close();

  Game_EventInterpreter in;
  in.ownCommands = {Command({kChoiceCode, 2}, {option, "No"}), Command({kEndOfListCode})};
  in.Start(in.ownCommands, -1, -1, -1, -1);
  ChoiceFrames frames;
  int after = 0;
  for (int n = 0; n < kMostFrames && after < 2; ++n) {
    const auto start = std::chrono::steady_clock::now();
    Frame(in);
    const double ms = MsSince(start);
    if (n == 0) frames.firstFrame = ms;
    else frames.worstLaterFrame = std::max(frames.worstLaterFrame, ms);
    frames.worstFrame = std::max(frames.worstFrame, ms);
    if (!frames.shown) {
      ++frames.framesToShow;
      frames.shown = ChoiceShown();
    }
    if (frames.shown) ++after;
  }
  LiveChoiceWindow.Close();
  return frames;
}

void Report(benchmark::State& state, const ChoiceFrames& frames) {
  if (!frames.shown) state.SkipWithError("the choice did not show");
  state.counters["first_frame_ms"] = frames.firstFrame;
  state.counters["worst_frame_ms"] = frames.worstFrame;
  state.counters["worst_later_frame_ms"] = frames.worstLaterFrame;
  state.counters["frames_to_show"] = frames.framesToShow;
}

// One option of range(0) KB of ASCII letters. "first_frame_ms" is the frame the command
// runs in, "worst_frame_ms" the longest frame until two frames after the choice shows,
// "worst_later_frame_ms" the longest of those after the first, "frames_to_show" the frames
// until the window draws its text.
void BM_LongChoiceFrames(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  const std::string option(static_cast<size_t>(state.range(0)) << 10, 'a');
  ChoiceFrames frames;
  for (auto _ : state) frames = RunChoice(option);
  Report(state, frames);
}
BENCHMARK(BM_LongChoiceFrames)->Arg(512)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);

// One option of range(0) KB of variable codes ("\v[1]", 7 in the variable): the command
// expands them, the window lays out what they give. The counters as above.
void BM_ChoiceOfCodesFrames(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  const size_t bytes = static_cast<size_t>(state.range(0)) << 10;
  std::string option;
  option.reserve(bytes);
  while (option.size() + 5 <= bytes) option += "\\v[1]";
  ChoiceFrames frames;
  for (auto _ : state) frames = RunChoice(option);
  Report(state, frames);
}
BENCHMARK(BM_ChoiceOfCodesFrames)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
