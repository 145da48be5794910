// The back screen kept in the window (dx_window_back_screen.cpp): the start-up check, for tests.
#pragma once

namespace dxtest {
// Shows two colours one after the other and reads the window back: whether it keeps what it
// last showed (the check made at start-up where the video driver is not known to). The back
// screen held in the window is cleared by it.
bool WindowKeepsFrame();
}  // namespace dxtest
