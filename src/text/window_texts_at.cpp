#include "text/window_texts_at.h"

#include "gamedata/screen_size.h"
#include "sound_input/input.h"
#include "text/choice_window.h"
#include "text/message_window.h"
#include "text/window_requests.h"

namespace {

// The message's box: from the text's origin (in game pixels), as wide as the widest line
// and as tall as the bottom of the lowest line; bounds included.
bool OverMessage(int x, int y) {
  const MessageWindow& w = LiveMessageWindow;
  if (!w.Showing || WindowRequests.message.Text.empty()) return false;
  TextRenderer layout = w.Renderer;  // measuring lays the text out again
  int width = 0, height = 0;
  layout.MeasureLines(width, height);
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
