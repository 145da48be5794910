/*
 * Picks the shown text F2 copies (a cursor choice, a text picture under the mouse or a window's
 * candidate text) and hands it to the clipboard with its escapes stripped. Each entry point first
 * checks the two function-key settings, so nothing is chosen when copying is off.
 */
#include "scene/clipboard_copy.h"

#include "map/character_sprite.h"
#include "picture/picture_list.h"
#include "foundation/function_key_options.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "sound_input/input.h"

namespace {

// Pictures from this ID on are drawn above the message and choice windows.
constexpr int32_t kFirstPictureAboveWindows = 100000;
constexpr int32_t kPropertyUnderMouse = 8;

// The text picture under the mouse, the highest ID first; null when none.
const Game_Picture* TextPictureUnderMouse() {
  // Walks the list from its back, so the last matching picture in the list is the one returned;
  // pictures drawn at opacity below 1 never count.
  for (auto it = GamePictures.pictures.rbegin(); it != GamePictures.pictures.rend(); ++it) {
    const Game_Picture& p = *it;
    if (!p.isText || p.drawnOpacity < 1) continue;
    if (p.GetProperty(kPropertyUnderMouse, MeasureSpritePicture) >= 1) return &p;
  }
  return nullptr;
}

bool CopyAllowed() { return FunctionKeySettings.SelectedTextToClipBoardF2 >= 1 && FunctionKeySettings.ClipBoardUse >= 1; }

}  // namespace

bool ChooseTextToCopy(const WindowTextsAt& windows, std::string* text) {
  // A cursor choice with the mouse still wins outright, ahead of any picture or candidate.
  if (windows.cursorChoice && windows.mouseStill) {
    *text = windows.cursorText;
    return true;
  }
  bool found = windows.cursorChoice;
  std::string chosen = windows.cursorText;
  const Game_Picture* picture = TextPictureUnderMouse();
  if (picture) {
    chosen = picture->text.SourceText;
    found = true;
  }
  // A candidate beats a picture unless the picture is drawn above the windows: picture 99999
  // yields to the candidate, 100000 keeps the copy.
  if (windows.candidate && (!picture || picture->id < kFirstPictureAboveWindows)) {
    chosen = windows.candidateText;
    found = true;
  }
  // When nothing is found, *text is left as it was.
  if (found) *text = chosen;
  return found;
}

void CopyTextToClipboard(const WindowTextsAt& windows) {
  if (!CopyAllowed()) return;
  std::string text;
  if (!ChooseTextToCopy(windows, &text)) return;
  SetClipboardText(StripEscapes(text).c_str());
}

void CopyTextToClipboard() {
  if (!CopyAllowed()) return;
  CopyTextToClipboard(ShownWindowTextsAt(InputState.MouseX, InputState.MouseY));
}
