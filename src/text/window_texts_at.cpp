#include "text/window_texts_at.h"

#include "gamedata/screen_size.h"
#include "sound_input/input.h"
#include "text/choice_window.h"
#include "text/message_window.h"
#include "text/window_requests.h"

namespace {

// The widest line and the bottom of the lowest line of the renderer's text, as a layout pass
// at scale 1 leaves them. The window lays its text out at scale 1 and its drawing passes
// leave the lines as they are, so the lines it holds are read as they stand: a text of
// megabytes is not laid out again in the frame of the key. Only lines that are not its
// text's (a text set and not laid out yet) are measured on a copy. While a long text is laid
// out over frames, the lines so far are the box.
void MessageLines(const TextRenderer& r, int& width, int& height) {
  if (r.SourceText != r.LaidOutSource) {
    TextRenderer layout = r;
    layout.MeasureLines(width, height);
    return;
  }
  r.LineBox(width, height);
}

// The message's box: from the text's origin (in game pixels), as wide as the widest line
// and as tall as the bottom of the lowest line; bounds included.
bool OverMessage(int x, int y) {
  const MessageWindow& w = LiveMessageWindow;
  if (!w.Showing || WindowRequests.message.Text.empty()) return false;
  int width = 0, height = 0;
  MessageLines(w.Renderer, width, height);
  const int scale = ScreenScale > 0 ? ScreenScale : 1;
  const int left = static_cast<int>(w.Renderer.OriginX / scale), top = static_cast<int>(w.Renderer.OriginY / scale);
  return x >= left && x <= left + width && y >= top && y <= top + height;
}

}  // namespace

WindowTextsAt ShownWindowTextsAt(int x, int y) {
  WindowTextsAt at;
  const ChoiceWindow& choice = LiveChoiceWindow;
  const ChoiceRequest& rq = WindowRequests.choice;
  if (choice.Showing && choice.Cursor >= 0 && choice.Cursor < kChoiceTextSlots) {
    at.cursorChoice = true;
    at.cursorText = rq.ChoiceTexts[size_t(choice.Cursor)];
    at.mouseStill = InputState.MouseX == rq.MouseAtOpenX && InputState.MouseY == rq.MouseAtOpenY;
  }
  if (OverMessage(x, y)) {
    at.candidate = true;
    at.candidateText = LiveMessageWindow.Renderer.SourceText;
  }
  if (choice.Showing) {
    const int c = choice.ChoiceAtMouse();
    if (c >= 0 && c < kChoiceTextSlots) {
      at.candidate = true;
      at.candidateText = rq.ChoiceTexts[size_t(c)];
    }
  }
  return at;
}
