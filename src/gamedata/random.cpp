#include "gamedata/random.h"
#include "foundation/game_state_reset.h"

#include <chrono>
#include <mutex>

namespace {

// The text-code expansion of the download worker reaches the generator too.
std::mutex randomMutex;
bool seeded = false;
uint32_t seed = 0;
uint32_t startSeed = 0;  // 0: the tick count

uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t Step(uint32_t s) {
  return static_cast<uint32_t>((static_cast<uint64_t>(s) * 16807u) % 2147483647u);
}

}  // namespace

uint32_t Random(int mode, uint32_t value) {
  std::lock_guard<std::mutex> lock(randomMutex);
  if (!seeded) {
    seeded = true;
    seed = startSeed != 0 ? startSeed : TickCount();
  }
  if (mode == 0) {
    seed = Step(seed);
    while (seed > 2000000000u) seed = Step(seed);
  } else if (mode == 2) {
    seed = value;
  }
  if (seed == 0) {
    // A zero seed would stay zero for ever: restart from the clock (never 0 itself).
    uint32_t t = TickCount();
    seed = t != 0 ? t : 1;
  }
  return seed;
}

void SetRandomStartSeed(uint32_t start) {
  std::lock_guard<std::mutex> lock(randomMutex);
  startSeed = start;
  seeded = false;
}

void ResetRandomForTest() {
  std::lock_guard<std::mutex> lock(randomMutex);
  seeded = false;
  seed = 0;
}

namespace {
const GameStateRegistrar kRandomReset{"random", [] {
  ResetRandomForTest();
}};
}  // namespace
