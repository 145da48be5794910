// The software rasteriser draws on the thread that asks it to.
//
// Without a graphics card the window is drawn by Mesa's llvmpipe, which by default hands
// each frame to drawing threads of its own and waits for them on a fence. In long play that
// driver thread wrote into a block the main thread had already freed (a condition variable
// of a finished frame's fence; after about 22,000 frames the heap it damaged made the C
// library's free crash, or, with freed memory filled, the main thread waited in DxPresent
// for ever). No object of ours is freed there: the race is the driver's own. Its threads
// signal a fence by counting themselves under the fence's mutex and then broadcasting on
// it; the main thread reads the count without the mutex when it looks for a free scene,
// and frees the fence once the count is full, while the last thread may still be inside
// the broadcast. With no drawing threads the driver draws each frame on the calling thread
// and signals its fences there, so the race cannot happen; a game-sized frame costs less
// processor time that way too (waking a thread sixty times a second costs more than the
// drawing it does), and a full-screen frame no more.
//
// The setting is Mesa's own environment variable, LP_NUM_THREADS; a value the user set is
// kept. Other GL drivers ignore it.
#pragma once

// Sets no drawing threads unless the environment already holds a count. Before the GL
// context is made, and before other threads of the process run: it writes the environment.
void ChooseSoftwareRasterizerThreads();
