// A text picture's drawing: the picture's renderer holds the text, its layout and its reveal;
// the setup laid the text out, the update advances the reveal, this pass draws it.
#include "gamedata/frame_state.h"
#include "picture/picture_text_draw.h"

#include <cstdint>

void DrawPictureText(Game_Picture& p, double originX, double originY, double scaleX, double scaleY,
                     double angle) {
  TextRenderer& r = p.text;
  // A text set without a layout pass (nothing the setups or a save leave) is laid out first,
  // so the drawing pass has line widths to align against.
  if (r.SourceText != r.LaidOutSource) {
    int w = 0, h = 0;
    r.MeasureLines(w, h);
  }
  r.NearestSampling = p.nearestSampling;
  r.OriginX = static_cast<float>(originX);
  r.OriginY = static_cast<float>(originY);
  r.Draw(scaleX, scaleY, true, angle);
}

bool PictureTextFullyShown(const Game_Picture& p) {
  const TextRenderer& r = p.text;
  const double limit = static_cast<double>(static_cast<int64_t>(r.ShownCount)) + r.HiddenBytes -
                       FrameStep * r.Speed / 30 + 1;
  return static_cast<double>(r.WorkText.size()) <= limit;
}
