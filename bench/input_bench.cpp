// The once-a-frame input poll: keyboard, mouse, one game pad and the replay bookkeeping, with
// a direction and the decide key changing every few frames so that repeats and presses run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/subsystem_hooks.h"
#include "bench_support.h"
#include "foundation/game_state_reset.h"
#include "platform/dx.h"
#include "sound_input/input.h"

namespace {

bool StartKit() {
  if (!benchsupport::StartHeadlessKit(640, 480)) return false;
  RegisterSubsystemHooks();
  ResetGameState();
  return true;
}

void BM_PollInput(benchmark::State& state) {
  if (!benchsupport::Started(state, StartKit())) return;
  InputState.Reset();
  DxPadState pad;
  pad.X = 600;
  pad.Y = -300;
  pad.POV[0] = 9000;
  DxPadXInputState xinput;
  xinput.ThumbLX = 20000;
  dxtest::SetScriptedPad(&pad, &xinput, 1);
  dxtest::SetScriptedMousePosition(true, 320, 240);
  const std::vector<std::vector<int>> keys = {
      {DX_KEY_UP}, {DX_KEY_UP, DX_KEY_Z}, {DX_KEY_UP, DX_KEY_RIGHT}, {}, {DX_KEY_X}, {DX_KEY_LEFT}};
  size_t frame = 0;
  for (auto _ : state) {
    dxtest::PushKeyState(keys[(frame / 4) % keys.size()]);
    dxtest::PushMouseState(frame % 8 < 2 ? 1 : 0);
    PollInput();
    benchmark::DoNotOptimize(InputState);
    ++frame;
  }
  dxtest::ClearScriptedInput();
}
BENCHMARK(BM_PollInput)->Unit(benchmark::kMicrosecond);

}  // namespace
