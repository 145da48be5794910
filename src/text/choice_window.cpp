/*
 * Runs the choice window that events open: it takes the requested choice texts, lays them out with
 * its TextRenderer, draws a nine-slice frame and an animated cursor cut from system-database
 * window images, and answers the waiting interpreter. Update runs once a frame and returns early
 * at each stage in turn: finishing long-text expansion, finishing layout, waiting for a preceding
 * message, counting down OpenDelay, revealing text, then taking keys and mouse input. Open,
 * Opened, MeasureChoices and Layout fix the cursor, size and position once the texts are laid out.
 * Close clears the shared ChoiceRequest and MessageRequest state and hands Cursor + 2 to the
 * waiting interpreter. LoadImages must run before Draw can show frame or cursor, and the
 * registrars at the end reset play state while keeping images, and drop images with the game-data
 * scope.
 */
#include "text/choice_window.h"
#include "text/message_window.h"

#include <algorithm>
#include <cstdlib>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/message_lookup.h"
#include "gamedata/database.h"
#include "gamedata/event_waits.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/map_view.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_links.h"
#include "platform/dx.h"
#include "sound_input/input.h"
#include "sound_input/sound_manager.h"
#include "text/frame_layout.h"
#include "text/message_expansion.h"
#include "text/window_requests.h"

// The one live window; the registrars at the end rebuild it on reset.
ChoiceWindow LiveChoiceWindow;

namespace {

// Upper bound for ShownCount, which keeps rising every frame that nothing pauses it.
constexpr double kMostShown = 50000000.0;
constexpr int kSoundEffectType = 3;

// A reference into the live slots, so Sys(7) = 0 writes the slot; n must be a valid slot index.
int32_t& Sys(int n) { return LiveSystemSlots.value[size_t(n)]; }

// A system sound effect by the number in system variable n, when it names a listed sound.
void PlaySystemSound(int n) {
  const int32_t number = Sys(n);
  // The number must lie within the listed sound effects and name a non-empty entry; a slot holding
  // -1, for example, plays nothing.
  if (number < 0 || number >= SystemDatabase.DataCount(kSoundEffectType) ||
      SystemDatabase.ReadString(kSoundEffectType, number, 0).empty())
    return;
  LiveSoundManager.Play(2, number, 0, 0, -1, 0);
}
// Each sound's number is read from its system variable at play time, so changing the variable
// changes the next sound played.
void CursorSound() { PlaySystemSound(18); }
void DecideSound() { PlaySystemSound(17); }
void CancelSound() { PlaySystemSound(19); }

// 3 for 48-pixel chips, 2 for 40, 1 for 32, else 0.
int ChipClass() {
  switch (ChipSize) {
    case 48: return 3;
    case 40: return 2;
    case 32: return 1;
    default: return 0;
  }
}

// The 3 x rows pieces of an image, row by row; none when a piece would be empty.
void CutPieces(int image, int pieceWidth, int pieceHeight, int rows, std::vector<int>& out) {
  // Pieces are empty when the image is under 3 pixels on a side (w / 3 == 0); nothing is pushed,
  // and DrawNineSlice later finds too few pieces and draws nothing.
  if (pieceWidth <= 0 || pieceHeight <= 0) return;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 3; ++c) out.push_back(DxCreateSubImage(c * pieceWidth, r * pieceHeight, pieceWidth, pieceHeight, image));
}

// Nine pieces (from `first` in `pieces`) laid into the rectangle: corners at their size,
// edges and centre stretched. Top row, middle row, bottom row; left, right, middle.
void DrawNineSlice(const std::vector<int>& pieces, size_t first, int w, int h, const ChoiceRect& r, int S) {
  // Nine pieces must follow `first`; frame pieces start at 1 because index 0 holds the whole frame
  // image.
  if (w <= 0 || h <= 0 || first + 9 > pieces.size()) return;
  auto piece = [&](int row, int col) { return pieces[first + size_t(3 * row + col)]; };
  auto put = [&](int row, int col, int x1, int y1, int x2, int y2) {
    // Rectangle coordinates are in unscaled units and multiplied by S here; with S = 2 a corner at
    // (10, 20) lands at (20, 40) on screen.
    DxDrawImageStretched(x1 * S, y1 * S, x2 * S, y2 * S, piece(row, col), 1);
  };
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  // For a 96x96 frame image, w = h = 32: corners stay 32x32 and the top edge stretches from L + 32
  // to R - 32.
  put(0, 0, L, T, L + w, T + h);
  put(0, 2, R - w, T, R, T + h);
  put(0, 1, L + w, T, R - w, T + h);
  put(1, 0, L, T + h, L + w, B - h);
  put(1, 2, R - w, T + h, R, B - h);
  put(1, 1, L + w, T + h, R - w, B - h);
  put(2, 0, L, B - h, L + w, B);
  put(2, 2, R - w, B - h, R, B);
  put(2, 1, L + w, B - h, R - w, B);
}

}  // namespace

void ChoiceWindow::ReleaseImages() {
  // Pieces before their parents: they share the parent's pixels.
  for (int h : Images.CursorPieces) DxDeleteImage(h);
  if (Images.CursorLoaded && Images.CursorImage != -1) DxDeleteImage(Images.CursorImage);
  Images.CursorLoaded = 0;
  Images.CursorImage = -1;
  // Backwards, so the nine pieces pushed after the parent at index 0 are freed before it.
  for (size_t i = Images.FramePieces.size(); i-- > 0;) DxDeleteImage(Images.FramePieces[i]);
  Images.FramePieces.clear();
  Images.CursorPieces.clear();
  Images.FrameLoaded = 0;
}

void ChoiceWindow::LoadImages() {
  // With no system database types there is nothing to name the files, and the current images stay.
  if (SystemDatabase.TypeCount() == 0) return;
  ReleaseImages();
  const std::string frameFile = WindowImageName(1);
  const std::string cursorFile = WindowImageName(2);
  // At least 1, so the cursor-height division below never divides by 0.
  const int32_t frames = std::max(1, WindowImageFrames(2));

  Images.FramePieceWidth = Images.FramePieceHeight = 0;
  // The whole image becomes FramePieces[0], with its nine pieces after it, which is why Draw
  // passes first = 1.
  const int frame = LoadDivGraphic(1, 1, nullptr, false, frameFile);
  if (frame != -1) {
    int w = 0, h = 0;
    DxGetImageSize(frame, &w, &h);
    Images.FrameLoaded = 1;
    Images.FramePieceWidth = w / 3;
    Images.FramePieceHeight = h / 3;
    Images.FramePieces.push_back(frame);
    CutPieces(frame, Images.FramePieceWidth, Images.FramePieceHeight, 3, Images.FramePieces);
  }

  Images.CursorPieceWidth = Images.CursorPieceHeight = 0;
  Images.CursorFrames = 1;
  Images.CursorImage = LoadDivGraphic(1, 1, nullptr, false, cursorFile);
  if (Images.CursorImage != -1) {
    int w = 0, h = 0;
    DxGetImageSize(Images.CursorImage, &w, &h);
    Images.CursorLoaded = 1;
    Images.CursorPieceWidth = w / 3;
    // Frames are stacked vertically, three piece rows each; a 96x288 image with 2 frames gives
    // 32x48 pieces.
    Images.CursorPieceHeight = h / (3 * frames);
    // A height of 0 means more frames than h / 3; the error is reported and loading goes on with
    // the count clamped below.
    if (Images.CursorPieceHeight == 0) {
      ReportError(true,
                  std::string(LookUpMessage(L"システムデータベース タイプ10「ウィンドウ画像」、データ2の")) + "\n" +
                      LookUpMessage(L"選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！"),
                  LookUpMessage(L"「縦分割数」を減らしてください。一部環境でゲームが強制終了する可能性があります。"), "");
    }
    // No more frames than the image has rows of pieces for; a piece of no height draws nothing.
    Images.CursorFrames = std::clamp(frames, 1, std::max(1, h / 3));
    // Recomputed with the clamped count: h = 60 with 30 frames clamps to 20 frames, giving a piece
    // height of 1.
    Images.CursorPieceHeight = h / (3 * Images.CursorFrames);
    CutPieces(Images.CursorImage, Images.CursorPieceWidth, Images.CursorPieceHeight, 3 * Images.CursorFrames,
              Images.CursorPieces);
  }
  // The animation restarts at frame 0, so CursorCounter / 5 fits the new frame count.
  CursorCounter = 0;
}

bool ChoiceWindow::Disabled(int i) const {
  // Indexes beyond the laid-out lines count as disabled, so cursor and mouse code never read past
  // them.
  if (i < 0 || size_t(i) >= Renderer.LineHeights.size() || size_t(i) >= Renderer.LineTops.size()) return true;
  return Renderer.LineHeights[size_t(i)] == 0;
}

void ChoiceWindow::StepCursor(int direction) {
  const int count = WindowRequests.choice.Count;
  if (count <= 0) return;
  // The double modulo keeps the index in [0, count) for backward steps: Cursor 0, direction -1,
  // count 4 gives ((-1) % 4 + 4) % 4 = 3.
  auto step = [&] { Cursor = ((Cursor + direction) % count + count) % count; };
  step();
  const int first = Cursor;
  // At most count further steps, so the loop ends even when every choice is disabled.
  for (int n = 0; n < count && Disabled(Cursor); ++n) step();
  if (Disabled(Cursor)) Cursor = first;  // every choice disabled: the first step stands
}

void ChoiceWindow::Update(PictureSourceReader pictureSource) {
  ChoiceRequest& rq = WindowRequests.choice;
  const MessageRequest& mq = WindowRequests.message;
  const int frames = std::max(1, Images.CursorFrames);
  // BlinkPhase steps by 3 modulo 140, so CursorAlpha swings between 185 (phase 70) and 255 (phase
  // 0).
  BlinkPhase = (BlinkPhase + 3) % 140;
  CursorAlpha = 185 + std::abs(BlinkPhase - 70);
  // Five frames per cursor animation frame; Draw shows frame CursorCounter / 5.
  CursorCounter = (CursorCounter + 1) % (frames * 5);
  // Long choice texts are expanded before the window takes them, while a message shown
  // with them goes on with its own frames. The window opens in the frame after the one
  // that ends their expansion: its first layout has a frame of its own.
  if (rq.Expanding) {
    rq.ShownCursor = -1;
    // Expansion that ends with no texts left answers the choice at once.
    if (ContinueChoiceExpansion(rq, pictureSource) && rq.Texts.empty()) AnswerEmptyTexts();
    return;
  }
  // Long choice texts are laid out before the window is drawn, counts down or takes input:
  // the frame that finishes the layout stands for the frame that took the choice.
  if (Showing && Renderer.LayingOut()) {
    if (LayOutChoices()) Opened();
    return;
  }
  // Goes on only when the two flags match; ChoiceFollows 1 needs the message all shown this frame,
  // and any mismatch hides the cursor and waits.
  if (mq.ChoiceFollows != mq.AllShownThisFrame) {
    rq.ShownCursor = -1;
    return;
  }
  if (OpenDelay > 0) {
    // Counts down three times faster once fully opaque: a delay of 4 at Alpha 255 ends after two
    // frames (4, 1, -2).
    OpenDelay -= Alpha == 255 ? 3 : 1;
    return;
  }
  TextRenderer& r = Renderer;
  r.PreviousShown = r.ShownCount;
  if (r.KeyWaitPending == 0 && r.PauseFrames <= 0)
    r.ShownCount = std::min(r.ShownCount + FrameStep * r.Speed / 30, kMostShown);
  if (r.PauseFrames >= 1) r.PauseFrames -= FrameStep;
  // Fades in by 64 and out by 60 a frame: from 0, four frames reach 255 (64, 128, 192, 255).
  if (Visible && FrameFade)
    Alpha = std::min(Alpha + 64, 255);
  else
    Alpha = std::max(Alpha - 60, 0);

  if (Showing) {
    // No input is taken until every byte, shown plus hidden, is revealed.
    if (int64_t(r.ShownCount) + r.HiddenBytes < int64_t(r.WorkText.size())) return;
    if (rq.ForcedClose) {
      // With option bit 4 a forced close answers index 100; otherwise the current cursor stands.
      if (rq.Options & 4) Cursor = 100;
      Close();
      return;
    }
    // Direction 8 steps back and 2 steps forward, skipping disabled choices and wrapping.
    if (InputState.Dir4Repeat == 8 && rq.Count > 0) {
      StepCursor(-1);
      CursorSound();
    }
    if (InputState.Dir4Repeat == 2 && rq.Count > 0) {
      StepCursor(1);
      CursorSound();
    }
    if (InputState.DecidePressed) {
      // Several closes can run in one frame, but only the first answers: Close sets ResultSlot to
      // -1, so later ones send nothing.
      Close();
      DecideSound();
    }
    // A negative CancelIndex makes the cancel key do nothing.
    if (InputState.CancelPressed && rq.CancelIndex >= 0) {
      Cursor = rq.CancelIndex;
      Close();
      CancelSound();
    }
    // Option bits 1 and 2 let left and right close the window with fixed answers 98 and 99.
    if ((rq.Options & 1) && InputState.LeftPressed) {
      Cursor = 98;
      Close();
      CancelSound();
    }
    if ((rq.Options & 2) && InputState.RightPressed) {
      Cursor = 99;
      Close();
      CancelSound();
    }
    // Mouse input applies only when system variable 73 is 1: hovering moves the cursor and the
    // buttons act as decide and cancel.
    if (Sys(73) == 1) {
      const int at = ChoiceAtMouse();
      if (at != -1) Cursor = at;
      if (InputState.MouseLeftPressed) {
        Close();
        DecideSound();
      }
      if (InputState.MouseRightPressed && rq.CancelIndex >= 0) {
        Cursor = rq.CancelIndex;
        Close();
        CancelSound();
      }
    }
    // The mouse position is stored whenever the shown cursor differs, including the first input
    // frame, where ShownCursor is still -1.
    if (rq.ShownCursor != Cursor) {
      rq.MouseAtOpenX = InputState.MouseX;
      rq.MouseAtOpenY = InputState.MouseY;
    }
    rq.ShownCursor = Cursor;
    return;
  }
  if (!rq.Texts.empty()) {
    Showing = 1;
    WindowRequests.message.WindowOpen = 1;
    // Open may replace this delay with system variable 10 when a message comes before the choice.
    OpenDelay = 4;
    Open();
    // Short texts lay out at once and open now; longer ones finish in the LayingOut branch on
    // later frames.
    if (!Renderer.LayingOut()) Opened();
    return;
  }
  if (Visible) {
    Visible = 0;
    WindowRequests.message.WindowOpen = 0;
  }
  rq.ShownCursor = -1;
}

void ChoiceWindow::Open() {
  ChoiceRequest& rq = WindowRequests.choice;
  // System variable 7 gives the starting cursor and is cleared, so it applies to one opening; it
  // is clamped to [0, Count - 1], so 9 with 3 choices gives 2 and a Count of 0 gives 0.
  Cursor = Sys(7);
  Sys(7) = 0;
  if (Cursor >= rq.Count) Cursor = rq.Count - 1;
  if (Cursor < 0) Cursor = 0;
  if (WindowRequests.message.ChoiceFollows) OpenDelay = Sys(10);
  if (!rq.Texts.empty()) {
    Renderer.LaidOutSource.clear();
    Renderer.SourceText = rq.Texts;
  }
  LayOutChoices();
}

bool ChoiceWindow::LayOutChoices() {
  const uint8_t instant = Renderer.Instant;
  // Instant is set only for this layout pass and restored after, so the renderer's own setting
  // stands for later drawing.
  Renderer.Instant = 1;
  const bool done = LayOutForAFrame(Renderer);
  Renderer.Instant = instant;
  return done;
}

void ChoiceWindow::Opened() {
  Visible = 1;
  MeasureChoices();
  Layout();
}

void ChoiceWindow::AnswerEmptyTexts() {
  ChoiceRequest& rq = WindowRequests.choice;
  MessageRequest& mq = WindowRequests.message;
  // With no message waiting on the choice, empty texts close at once with the cancel index as the
  // answer.
  if (!mq.ChoiceFollows) {
    Cursor = rq.CancelIndex;
    Close();
    return;
  }
  // The message no longer waits for the choice: its key, or a close-message request made
  // meanwhile, closes it. The event goes on at once, as with texts that were empty at once.
  mq.ChoiceFollows = 0;
  // The wait ends only for a live interpreter and while no scene reload is pending.
  if (rq.WaitingInterpreter.generation != 0 && !SceneRequests.reloadPending)
    LiveEventWaits().EndMessageWait(rq.WaitingInterpreter);
  rq.ResultSlot = -1;
  rq.WaitingInterpreter = {};
}

void ChoiceWindow::MeasureChoices() {
  ChoiceRequest& rq = WindowRequests.choice;
  // With no laid-out lines the window closes with the cancel index.
  if (Renderer.LineTops.empty()) {
    Cursor = rq.CancelIndex;
    Close();
    rq.ShownCursor = Cursor;
    return;
  }
  // Moves forward to the first enabled choice, trying at most Count positions.
  for (int n = 0; n < rq.Count && Disabled(Cursor); ++n) Cursor = rq.Count > 0 ? (Cursor + 1) % rq.Count : 0;

  const auto& widths = Renderer.LineWidths;
  // The widest line sets the width; -1 when no widths were recorded.
  const int m = widths.empty() ? -1 : *std::max_element(widths.begin(), widths.end());
  const size_t last = Renderer.LineTops.size() - 1;
  const int t = Renderer.LineTops[last];
  const int h = last < Renderer.LineHeights.size() ? Renderer.LineHeights[last] : 0;
  // Data version 230 and later size the window from the text alone; earlier data adds 26 to width
  // and height.
  if (GameDataVersion >= 230) {
    TextWidth = m;
    TextHeight = t + h;
    // When the last line has no height, an amount from the system basic data is taken off, scaled
    // by ScreenScale unless laid out by screen.
    if (h <= 0) {
      if (SystemLayoutByScreen())
        TextHeight -= SystemBasicByte(12);
      else
        TextHeight -= std::min<int>(SystemBasicByte(0), 32) * SystemBasicByte(11) / 32 * std::max(1, ScreenScale);
    }
  } else {
    TextWidth = m + 26;
    TextHeight = t + 26 + h;
  }
  rq.MouseAtOpenX = InputState.MouseX;
  rq.MouseAtOpenY = InputState.MouseY;
}

void ChoiceWindow::Layout() {
  const int S = std::max(1, ScreenScale);
  // System variable 14: 0 turns off the frame fade and clears Alpha, 1 turns it on, and other
  // values leave FrameFade as it was.
  if (Sys(14) == 0) {
    FrameFade = 0;
    Alpha = 0;
  } else if (Sys(14) == 1) {
    FrameFade = 1;
  }
  const bool byScreen = SystemLayoutByScreen();
  // The centre x comes from system variable 3 unless it is -1; with ScreenWidth 640, S 1 and
  // TextWidth 200, WindowX is 320 - 100 = 220.
  const int cx = Sys(3) != -1 ? Sys(3) : byScreen ? (ScreenWidth / 2) / S : 10 * ChipSize;
  WindowX = cx - TextWidth / 2;
  if (Sys(4) != -1) {
    WindowY = Sys(4);
  } else {
    const int cy = byScreen ? (ScreenHeight / 5) / S : 170 / S;
    WindowY = cy - TextHeight / 2;
  }
  if (GameDataVersion >= 230) {
    Renderer.OriginX = float(WindowX * S);
    // Older data offsets both axes by 2 plus 4/10 of a chip; 32-pixel chips give q = 12 and an
    // offset of 14.
    Renderer.OriginY = float((WindowY + Sys(27)) * S);
  } else {
    const int q = 4 * ChipSize / 10;
    Renderer.OriginX = float((WindowX + 2 + q) * S);
    Renderer.OriginY = float((WindowY + 2 + q) * S);
  }
  Visible = 1;
}

void ChoiceWindow::Close() {
  ChoiceRequest& rq = WindowRequests.choice;
  MessageRequest& mq = WindowRequests.message;
  Renderer.SourceText.clear();
  Showing = 0;
  Visible = 0;
  // The answer goes only to a valid branch level of a live interpreter with no reload pending;
  // Cursor 0 answers 2.
  if (rq.ResultSlot >= 0 && rq.ResultSlot < kBranchLevels && !SceneRequests.reloadPending &&
      rq.WaitingInterpreter.generation != 0)
    LiveEventWaits().AnswerChoice(rq.WaitingInterpreter, rq.ResultSlot, Cursor + 2);
  rq.Texts.clear();
  rq.Expanding.reset();
  rq.ResultSlot = -1;
  rq.WaitingInterpreter = {};
  mq.WindowOpen = 0;
  rq.ForcedClose = 0;
  mq.CloseRequested = 0;
  Alpha = 0;
  rq.MouseAtOpenX = rq.MouseAtOpenY = -1;
  // Records whether a message was waiting on this choice.
  mq.CloseWithChoice = mq.ChoiceFollows ? 1 : 0;
}

ChoiceRect ChoiceWindow::FrameRect() const {
  ChoiceRect r;
  r.top = WindowY;
  if (GameDataVersion >= 230) {
    // Newer data pads left and right by system variable 26 and adds twice system variable 27 to
    // the bottom.
    r.left = WindowX - Sys(26);
    r.right = WindowX + TextWidth + Sys(26);
    r.bottom = WindowY + TextHeight + 2 * Sys(27);
    return r;
  }
  static constexpr int kRight[4] = {-8, 3, 13, 16};
  // Not static, since the class-2 value depends on the data version.
  int kBottom[4] = {-10, 2, GameDataVersion >= 228 ? 8 : 2, 12};
  const int k = ChipClass();
  r.left = k == 0 ? WindowX - 1 : WindowX;
  r.right = WindowX + TextWidth + kRight[k];
  r.bottom = WindowY + TextHeight + kBottom[k];
  return r;
}

ChoiceRect ChoiceWindow::ChoiceRectOf(int i) const {
  ChoiceRect r;
  // Indexes out of range read as top 0 and height 0.
  const auto at = [](const std::vector<int32_t>& v, int i) { return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0; };
  const int t = at(Renderer.LineTops, i), h = at(Renderer.LineHeights, i);
  const int S = std::max(1, ScreenScale);
  if (GameDataVersion >= 230) {
    // Padding is capped at 4 before dividing by S; 3 / S becomes 0 once S is above 3.
    const int p = std::min(Sys(26), 4) / S, d = 3 / S;
    r.left = WindowX - p;
    r.right = WindowX + TextWidth + p;
    r.top = WindowY + t + Sys(27) - d;
    r.bottom = WindowY + t + h + Sys(27) + d;
    return r;
  }
  static constexpr int kLeft[4] = {-3, -8, -8, -13}, kRight[4] = {-9, 3, 13, 21};
  // With 32-pixel chips, k = 1, q4 = 12 and q2 = 6, so left is WindowX + 12 + 6 - 8 = WindowX +
  // 10.
  const int k = ChipClass(), q4 = 4 * ChipSize / 10, q2 = 2 * ChipSize / 10;
  r.left = WindowX + q4 + q2 + kLeft[k];
  r.right = WindowX + TextWidth - q4 + kRight[k];
  r.top = WindowY + t + q4 + (k == 0 ? 1 : 0);
  r.bottom = WindowY + t + h + q4 + 3;
  return r;
}

int ChoiceWindow::ChoiceAtMouse() const {
  const int x = InputState.MouseX, y = InputState.MouseY;
  for (int i = 0; i < WindowRequests.choice.Count; ++i) {
    if (size_t(i) >= Renderer.LineTops.size() || Disabled(i)) continue;
    const ChoiceRect r = ChoiceRectOf(i);
    // Strict comparisons, so a pointer exactly on an edge hits no choice.
    if (r.left < x && x < r.right && r.top < y && y < r.bottom) return i;
  }
  return -1;
}

void ChoiceWindow::Draw() {
  if (!Visible) return;
  const int S = std::max(1, ScreenScale);
  if (Alpha != 0 && Images.FrameLoaded) {
    // Blend mode 0 when fully opaque, otherwise mode 1 with the fade alpha.
    DxSetBlendMode(Alpha == 255 ? 0 : 1, Alpha);
    DrawNineSlice(Images.FramePieces, 1, Images.FramePieceWidth, Images.FramePieceHeight, FrameRect(), S);
  }
  // The cursor shows only with fading off or the frame fully opaque, never over a half-faded
  // frame.
  if ((FrameFade == 0 || Alpha == 255) && Cursor >= 0 && Images.CursorLoaded && Images.CursorPieceHeight > 0) {
    DxSetBlendMode(Sys(22) + 1, CursorAlpha);
    const int frames = std::max(1, Images.CursorFrames);
    // The frame index is capped at frames - 1, and each frame's nine pieces start at 9 * f.
    const int f = std::min(frames - 1, CursorCounter / 5);
    DrawNineSlice(Images.CursorPieces, size_t(9 * f), Images.CursorPieceWidth, Images.CursorPieceHeight,
                  ChoiceRectOf(Cursor), S);
  }
  // The blend is reset before the text, so the text does not take the cursor's blend.
  DxSetBlendMode(0, 255);
  if (OpenDelay <= 0) Renderer.Draw(1.0, 1.0, true, 0.0);
}

namespace {
// The play state starts afresh; the images follow the game data.
const GameStateRegistrar kChoiceWindowReset{"choice window", [] {
  // The loaded images are moved into the fresh state, so their handles are neither lost nor freed.
  ChoiceWindow fresh;
  fresh.Images = std::move(LiveChoiceWindow.Images);
  LiveChoiceWindow = std::move(fresh);
}};
const GameStateRegistrar kChoiceImagesReset{"choice window images", [] {
  // Handles are deleted before the struct is cleared, so no image is left live.
  LiveChoiceWindow.ReleaseImages();
  LiveChoiceWindow.Images = {};
}, game_state::Scope::kGameData};
}  // namespace
