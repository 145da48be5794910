// Start-up work that needs no window, done on a thread of its own while the main thread
// opens the window (most of the start-up's wall time goes into the graphics driver there).
//
// The work must touch nothing the main thread touches meanwhile: no SDL, no kit handle, no
// display record. Its reports are captured (CaptureReportsOfThisThread) and handed over on
// the main thread when it is taken over, so they reach the log, stderr and the held box in
// the order a serial start-up gives them.
#pragma once

#include <functional>

// Starts `work` on a thread of its own. Nothing happens while earlier work is not taken over.
void BeginReadingAhead(std::function<bool()> work);
// Waits for the work, hands over its reports and answers its result. Without a
// BeginReadingAhead before it, `work` runs here (a step run on its own, as tests do).
bool FinishReadingAhead(const std::function<bool()>& work);
// Start-up stopped before it needed the work: waits for it and drops its reports, as a
// start-up that never got this far says nothing about the data. What it read stays in its
// records, which the next start resets.
void AbandonReadingAhead();
