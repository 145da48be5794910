// A drawing thread of the software rasteriser must never signal a fence the main thread has
// already freed. llvmpipe's threads signal a finished scene's fence by counting themselves
// under its mutex and broadcasting its condition variable; the main thread reads that count
// without the mutex when it looks for a free scene, and may free the fence as soon as the
// count is full, while the last thread is still broadcasting on it. The window is a few
// instructions wide, so this test holds the last thread back inside its broadcast (this
// binary's pthread_cond_broadcast stands in front of the C library's) and asks
// AddressSanitizer whether the fence was freed meanwhile. With the kit's setting (no drawing
// threads) every fence is signalled on the thread that frees it; with LP_NUM_THREADS=8 in
// the environment this test fails within a few frames.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "kit_fixture.h"
#include "platform/address_sanitizer.h"

#if PLAYER_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

// Only where AddressSanitizer can tell a freed block; the thread sanitizer has a broadcast
// of its own in front of the C library's.
#if PLAYER_ADDRESS_SANITIZER

namespace {

using Broadcast = int (*)(pthread_cond_t*);

struct FenceProbe {
  std::atomic<Broadcast> real{nullptr};
  std::atomic<bool> armed{false};
  std::atomic<int> heldBack{0};             // last signals held back
  std::atomic<int> freedUnderBroadcast{0};  // of those, fences freed meanwhile
};
FenceProbe& Probe() {
  static FenceProbe probe;
  return probe;
}

Broadcast RealBroadcast() {
  Broadcast f = Probe().real.load();
  if (!f) {
    f = reinterpret_cast<Broadcast>(::dlvsym(RTLD_NEXT, "pthread_cond_broadcast", "GLIBC_2.3.2"));
    Probe().real.store(f);
  }
  return f;
}

bool OnDrawingThread() {
  char name[16] = {};
  return ::pthread_getname_np(::pthread_self(), name, sizeof name) == 0 && std::strncmp(name, "llvmpipe-", 9) == 0;
}

// The driver's fence as far as the signal needs it: the condition variable, then whether the
// fence was issued, the threads that signal it and how many have.
struct FenceTail {
  pthread_cond_t signalled;
  unsigned char issued;
  unsigned rank;
  unsigned count;
};

// The last of a fence's threads to signal it, with the count already full.
bool LastSignal(const pthread_cond_t* c) {
  if (__asan_region_is_poisoned(const_cast<pthread_cond_t*>(c), sizeof(FenceTail)) != nullptr) return false;
  const auto* fence = reinterpret_cast<const FenceTail*>(c);
  return fence->rank >= 1 && fence->rank <= 256 && fence->count == fence->rank;
}

}  // namespace

extern "C" int pthread_cond_broadcast(pthread_cond_t* c) {
  const Broadcast real = RealBroadcast();
  if (Probe().armed.load() && OnDrawingThread() && LastSignal(c)) {
    Probe().heldBack.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (__asan_address_is_poisoned(c)) {
      Probe().freedUnderBroadcast.fetch_add(1);
      return 0;  // the block is freed: leave it alone
    }
  }
  return real ? real(c) : 0;
}

#endif  // PLAYER_ADDRESS_SANITIZER

namespace {

class RasterizerFenceKit : public KitTest {};

// Frames of three scenes each (two off-screen targets and the screen), so that the main
// thread starts a scene while an earlier one is still being signalled.
TEST_F(RasterizerFenceKit, NoFenceIsFreedUnderTheThreadSignallingIt) {
#if !PLAYER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the probe asks AddressSanitizer whether a block was freed";
#else
  ASSERT_NE(RealBroadcast(), nullptr);
  const int picture = SolidImage(32, 32, 200, 100, 50, 255);
  const int targets[2] = {DxMakeScreen(64, 64, 0), DxMakeScreen(64, 64, 0)};
  ASSERT_NE(targets[0], -1);
  ASSERT_NE(targets[1], -1);
  Probe().armed = true;
  for (int frame = 0; frame < 40 && Probe().freedUnderBroadcast.load() == 0; ++frame) {
    for (int target : targets) {
      DxSetRenderTarget(target);
      DxClearDrawScreen();
      DxDrawImage(frame % 32, 0, picture, 1);
    }
    DxSetRenderTarget(0);
    DxDrawImage(0, 0, targets[frame % 2], 1);
    ASSERT_EQ(DxPresent(), 0);
  }
  Probe().armed = false;
  EXPECT_EQ(Probe().freedUnderBroadcast.load(), 0)
      << "a drawing thread broadcast on a freed fence (" << Probe().heldBack.load() << " last signals held back)";
  DxCloseHandle(targets[0]);
  DxCloseHandle(targets[1]);
  DxCloseHandle(picture);
#endif
}

}  // namespace
