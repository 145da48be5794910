// The text a text picture shows, with the reveal state its update advances. Stands in for
// the text renderer's record until that lands in text/; the picture uses only these fields
// and MeasureLines.
#pragma once

#include <string>

struct PictureText {
  std::string SourceText;      // the text as the show command gave it
  double Speed = 0;            // reveal units per 30 frames
  double ShownCount = 0;       // characters revealed so far
  double PreviousShown = 0;
  bool KeyWaitPending = false; // a key-wait code stopped the reveal
  int PauseFrames = 0;

  // The laid-out size of the text: the widest line and the total height. Without the
  // renderer nothing is laid out: 0 and 0.
  void MeasureLines(int* width, int* height) const {
    *width = 0;
    *height = 0;
  }
};
