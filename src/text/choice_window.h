// The choice window: the choices of a choice command in a nine-slice frame with an
// animated cursor. The player picks with up and down and decides, cancels, uses the left
// and right keys when the command allows them, or the mouse; the answer + 2 becomes the
// branch result of the command's indent in the waiting interpreter, which the case
// markers then compare. The choice command fills WindowRequests.choice; texts too long to
// expand in the command's frame are expanded further at the start of each update.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_expand.h"
#include "text/text_renderer.h"

struct ChoiceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The frame and cursor images. They follow the game data, so a fresh play state keeps them.
struct ChoiceWindowImages {
  std::vector<int> FramePieces;   // the whole frame image, then its 3 x 3 pieces row by row
  std::vector<int> CursorPieces;  // the cursor's 3 x 3 pieces per frame (the whole image is CursorImage)
  int32_t FramePieceWidth = 0, FramePieceHeight = 0;
  int32_t CursorPieceWidth = 0, CursorPieceHeight = 0;
  int32_t CursorFrames = 1;  // 1 .. the cursor image's height / 3
  int CursorImage = -1;
  uint8_t FrameLoaded = 0, CursorLoaded = 0;
};

struct ChoiceWindow {
  TextRenderer Renderer;     // one line per choice
  int32_t FrameFade = 0;     // 1: the frame fades in, the cursor waits until it is opaque
  uint8_t Showing = 0;
  ChoiceWindowImages Images;
  int32_t CursorCounter = 0; // 0 .. 5 x Images.CursorFrames - 1
  int32_t Alpha = 0;         // frame opacity
  int32_t BlinkPhase = 0;    // 0..139
  int32_t CursorAlpha = 255; // 185..255
  int32_t Cursor = 0;        // the selected choice; 98, 99 or 100 at special closes
  int32_t Visible = 0;
  int32_t WindowX = 0, WindowY = 0;  // top-left of the text area, game pixels
  int32_t TextWidth = 0, TextHeight = 0;
  int32_t OpenDelay = 0;

  // (Re)loads the frame and the cursor images from the system database (type 10, data
  // 1 and 2).
  void LoadImages();
  void ReleaseImages();
  // pictureSource: what "\pic[" codes insert, for choice texts still being expanded.
  void Update(PictureSourceReader pictureSource);
  void Draw();
  // Ends the choice and delivers the answer to the waiting interpreter, if it still exists.
  void Close();
  // Takes the request's texts and starts their layout, carried on by the next updates when
  // it does not end within the frame; the window shows once it is done.
  void Open();
  void Layout();
  // The enabled choice under the mouse, or -1.
  int ChoiceAtMouse() const;

  // A choice is disabled when its line has no height; a choice without a line (more
  // choices counted than texts laid out) counts as disabled too.
  bool Disabled(int i) const;
  ChoiceRect FrameRect() const;
  ChoiceRect ChoiceRectOf(int i) const;

 private:
  void StepCursor(int direction);
  // Goes on with the texts' layout for a share of the frame, the text counted as shown
  // whole; true once it is done.
  bool LayOutChoices();
  // The texts are laid out: the window is sized, placed and shown.
  void Opened();
  // The texts expanded over frames all came out empty: the window does not open, and the
  // cancel answer stands, given now or, with a message shown, left to the message's close
  // (the choice command has put it in the branch result).
  void AnswerEmptyTexts();
  // The text area from the laid-out lines, and the cursor off the disabled choices; with
  // no line at all the choice closes with the cancel answer.
  void MeasureChoices();
};

extern ChoiceWindow LiveChoiceWindow;
