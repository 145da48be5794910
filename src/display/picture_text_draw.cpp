// A text picture's drawing: the picture keeps its text and reveal; a renderer lays the text
// out and draws it.
#include "display/picture_text_draw.h"

#include "text/text_renderer.h"

void DrawPictureText(const Game_Picture& p, double originX, double originY, double scaleX, double scaleY,
                     double angle) {
  TextRenderer r;
  r.SourceText = p.text.SourceText;
  r.NearestSampling = p.nearestSampling;
  r.Reset();
  r.ShownCount = p.text.ShownCount;
  r.OriginX = static_cast<float>(originX);
  r.OriginY = static_cast<float>(originY);
  r.Draw(scaleX, scaleY, true, angle);
}

bool PictureTextFullyShown(const Game_Picture& p) {
  TextRenderer r;
  r.SourceText = p.text.SourceText;
  r.Reset();
  r.Draw(1.0, 1.0, false, 0.0);  // a layout pass counts the bytes that are no reveal units
  const double limit = static_cast<int64_t>(p.text.ShownCount) + r.HiddenBytes - FrameStep * p.text.Speed / 30 + 1;
  return static_cast<double>(r.WorkText.size()) <= limit;
}
