// The kit started, ended and started again in one process (the tests and the title's restart
// do it): every start draws and shows its frames, and nothing found out or registered by an
// earlier start (the GL driver's functions, the window's probe, event watches, dialogs) is
// used by a later one. Ending the kit unloads the driver and numbers windows anew.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "kit_fixture.h"
#include "platform/dx_retained_region.h"
#include "platform/dx_window_back_screen.h"
#include "support/headless_kit.h"

namespace {

constexpr int kW = 48, kH = 32;

uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }

// Clear, a run of image copies in a retained region, a rectangle above it, presented.
void Frame(int image, uint32_t colour) {
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxClearDrawScreen();
  DxBeginRetainedRegion();
  for (int x = 0; x < kW; x += 8) DxDrawImage(x, 0, image, 1);
  DxEndRetainedRegion();
  DxDrawRect(0, 24, kW, kH, colour, 1);
  DxPresent();
}

TEST(KitRestart, EveryStartDrawsShowsAndForgetsTheLastStart) {
  int dialogEvents = 0;
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    testsupport::StartHeadlessKit(kW, kH);
    ASSERT_TRUE(DxIsInitialized());
    dxtest::AllowBackScreenInWindow(true);
    dxtest::SetRetainedRegions(true);
    // Events of this start's own second window reach no dialog of an earlier start.
    SDL_Window* second = SDL_CreateWindow("second", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    ASSERT_NE(second, nullptr);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MOVED;
    e.window.windowID = SDL_GetWindowID(second);
    SDL_PushEvent(&e);
    EXPECT_EQ(DxPumpMessages(), 0);
    EXPECT_EQ(dialogEvents, 0);

    const int image = SolidImage(8, 8, 40 + start * 60, 90, 200, 255);
    ASSERT_GT(image, 0);
    const uint32_t colour = DxPackColor(200, 30 + start * 50, 10);
    // The first present puts the back screen into the window; later ones show it there.
    DxClearDrawScreen();
    DxPresent();
    EXPECT_TRUE(DxBackScreenInWindow());
    (void)dxtest::TakeRetainedRegionCounts();
    for (int f = 0; f < 3; ++f) Frame(image, colour);
    // The renderer lost its targets' pixels: the kept run is drawn again, not copied.
    SDL_Event reset{};
    reset.type = SDL_RENDER_TARGETS_RESET;
    SDL_PushEvent(&reset);
    Frame(image, colour);
    const dxtest::RetainedRegionCounts n = dxtest::TakeRetainedRegionCounts();
    EXPECT_EQ(n.direct, 1);
    EXPECT_EQ(n.kept, 2);
    EXPECT_EQ(n.copied, 1);

    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    ASSERT_EQ(DxReadDrawScreen(&argb, &w, &h), 0);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    EXPECT_EQ(Rgb(argb[2 * kW + 3]), Rgb(DxPackColor(40 + start * 60, 90, 200)));
    EXPECT_EQ(Rgb(argb[28 * kW + 40]), Rgb(colour));
    EXPECT_EQ(Rgb(argb[16 * kW + 5]), 0u);

    // A dialog left open as the kit ends.
    DxSetMessageDialog(second, [&dialogEvents](const void*) { ++dialogEvents; });
    DxShutdown();
    EXPECT_FALSE(DxIsInitialized());
  }
}

}  // namespace
