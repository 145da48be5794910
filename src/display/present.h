// Presenting a frame: the display registers its own presenting routine (the scaled full
// screen and so on); until then the kit's present is used.
#pragma once

// Shows the frame drawn so far.
using PresentFn = void (*)();
void SetPresentHandler(PresentFn fn);
void PresentFrame();
