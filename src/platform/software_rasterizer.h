// How many threads the software rasteriser draws with.
//
// Without a graphics card the window is drawn by Mesa's llvmpipe, which starts one drawing
// thread per processor. For a game-sized frame at 60 frames a second most of that is waste:
// every thread is woken, splits a few tiles with the others and goes back to sleep, each
// frame, which costs more processor time than the drawing itself (a village frame: about
// 3.8 ms of process CPU with eight threads, 2.6 ms with one). The count is fixed when the
// GL context is made, and the window may later fill the screen, so it is sized for the
// largest display: one thread per 1280 x 1024 pixels of it, which one thread fills well
// inside a frame's time, and never more threads than processors.
//
// The setting is Mesa's own environment variable, LP_NUM_THREADS; a value the user set is
// kept. Other GL drivers ignore it.
#pragma once

#include <cstdint>

// The thread count for a display of `largestDisplayPixels` on a machine with `processors`.
int SoftwareRasterizerThreads(int64_t largestDisplayPixels, int processors);

// Sets the count for the largest display SDL's video subsystem sees (it must be initialised)
// unless the environment already holds one. Before the GL context is made, and before other
// threads of the process run: it writes the environment.
void ChooseSoftwareRasterizerThreads();
