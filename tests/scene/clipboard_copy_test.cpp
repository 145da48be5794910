// F2's text copy on the fake clipboard: pictures from 100000 on lie above the message and
// win over it, lower ones lie under it; the keys' choice wins while the mouse is still;
// nothing under the mouse copies nothing; the codes never reach the clipboard.
#include "scene/clipboard_copy.h"

#include <string>

#include "picture/picture_list.h"
#include "foundation/function_key_options.h"
#include "sound_input/input.h"
#include "text/text_fixture.h"

namespace {

// What the windows show: set by each case.
WindowTextsAt shownWindows;

class ClipboardCopy : public TextKitTest {
 protected:
  void SetUp() override {
    TextKitTest::SetUp();
    dxtest::UseFakeClipboard(true);
    DxSetClipboardText(L"before");
    FunctionKeySettings.SelectedTextToClipBoardF2 = 1;
    FunctionKeySettings.ClipBoardUse = 1;
    shownWindows = WindowTextsAt{};
    InputState.MouseX = 4;
    InputState.MouseY = 4;
  }
  void TearDown() override {
    dxtest::UseFakeClipboard(false);
    TextKitTest::TearDown();
  }
  static void ShowTextPicture(int id, const std::string& text) {
    PictureShowRequest r;
    r.source = text;
    r.show.opacity = 255;
    r.show.zoomX = r.show.zoomY = 100;
    GamePictures.ShowText(id, id, r);
    Game_Picture& p = *GamePictures.Find(id);
    p.Draw(true);
    p.drawnOpacity = 255;
  }
  static void MessageUnderMouse() {
    shownWindows.candidate = true;
    shownWindows.candidateText = "message";
  }
};

TEST_F(ClipboardCopy, PicturesFrom100000OnWinOverTheMessage) {
  struct Case {
    int pictureId;
    const wchar_t* expected;
  };
  for (const Case c : {Case{100000, L"picture"}, Case{50, L"message"}}) {
    SCOPED_TRACE(c.pictureId);
    GamePictures.Clear(false);
    ShowTextPicture(c.pictureId, "picture");
    MessageUnderMouse();
    CopyTextToClipboard(shownWindows);
    EXPECT_EQ(DxGetClipboardText(), c.expected);
  }
}

TEST_F(ClipboardCopy, TheKeysChoiceWinsWhileTheMouseIsStill) {
  ShowTextPicture(100000, "picture");
  shownWindows.cursorChoice = true;
  shownWindows.cursorText = "choice";
  struct Case {
    bool still, messageUnder;
    const wchar_t* expected;
  };
  for (const Case c : {Case{true, true, L"choice"}, Case{false, true, L"picture"}}) {
    shownWindows.mouseStill = c.still;
    if (c.messageUnder) MessageUnderMouse();
    CopyTextToClipboard(shownWindows);
    EXPECT_EQ(DxGetClipboardText(), c.expected);
  }
  // The mouse moved and nothing lies under it: the choice is still the fallback.
  GamePictures.Clear(false);
  shownWindows.candidate = false;
  DxSetClipboardText(L"before");
  CopyTextToClipboard(shownWindows);
  EXPECT_EQ(DxGetClipboardText(), L"choice");
}

TEST_F(ClipboardCopy, NothingUnderTheMouseCopiesNothing) {
  ShowTextPicture(5, "far away");
  InputState.MouseX = 600;
  InputState.MouseY = 400;
  CopyTextToClipboard(shownWindows);
  EXPECT_EQ(DxGetClipboardText(), L"before");
  // A picture never drawn yet (opacity of the last draw -1) is not copied either.
  GamePictures.Find(5)->drawnOpacity = -1;
  InputState.MouseX = InputState.MouseY = 4;
  CopyTextToClipboard(shownWindows);
  EXPECT_EQ(DxGetClipboardText(), L"before");
}

TEST_F(ClipboardCopy, TheCodesAreStripped) {
  ShowTextPicture(1, std::string("a").append(enc::Colour(3)).append("b"));
  CopyTextToClipboard(shownWindows);
  EXPECT_EQ(DxGetClipboardText(), L"ab");
}

}  // namespace
