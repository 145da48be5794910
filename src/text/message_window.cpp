/*
 * Each map-scene frame, Update reads and writes WindowRequests.message: it drives the request's
 * expansion until a text arrives, opens on it, lays it out (over several frames if needed), counts
 * down OpenDelay, then reveals it and decides when to close. Close hands the result back by
 * resetting the request and ending the interpreter's message wait. Draw reads the state that
 * Update leaves (AllShown, ArrowCounter, OpenDelay) to choose the arrow cell and whether to draw
 * text. The skin is loaded apart from play state, and the two registrars reset the window and the
 * skin on separate scopes.
 */
#include "text/message_window.h"

#include <algorithm>

#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/database.h"
#include "gamedata/event_waits.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/map_view.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_links.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/input.h"
#include "text/frame_layout.h"
#include "text/message_expansion.h"
#include "text/window_requests.h"

MessageWindow LiveMessageWindow;

constexpr int kWindowImageType = 10;

// A game whose system database lacks the window-image data shows no images; it does not
// report a read of data that is not there.
std::string WindowImageName(int data) {
  if (data >= SystemDatabase.DataCount(kWindowImageType)) return std::string();
  return SystemDatabase.ReadString(kWindowImageType, data, 0);
}
int32_t WindowImageFrames(int data) {
  // A missing entry gives one frame, so LoadSkin's clamp always starts from at least 1.
  if (data >= SystemDatabase.DataCount(kWindowImageType)) return 1;
  return SystemDatabase.ReadInt(kWindowImageType, data, 1);
}

namespace {

// Cap on ShownCount, so that adding to it every frame while a wait lasts stays bounded.
constexpr double kMostShown = 50000000.0;

int32_t Sys(int n) { return LiveSystemSlots.value[size_t(n)]; }

bool Confirmed() {
  // A left click counts only when system slot 73 holds 1; decide or cancel always counts.
  return InputState.DecidePressed || InputState.CancelPressed || (Sys(73) == 1 && InputState.MouseLeftPressed);
}

}  // namespace

void MessageWindow::ReleaseSkin() {
  // A second call finds Image at -1 and deletes nothing.
  if (Skin.Image != -1) DxDeleteImage(Skin.Image);
  Skin.Image = -1;
  Skin.Loaded = false;
}

void MessageWindow::LoadSkin() {
  // With an empty system database the old skin and the window state are kept untouched.
  if (SystemDatabase.TypeCount() == 0) return;
  ReleaseSkin();
  // Reloading mid-message drops the shown and placed state, so the window starts from closed.
  OpenDelay = 0;
  Showing = AllShown = 0;
  Placed = TextTop = 0;
  const std::string file = WindowImageName(0);
  const int32_t frames = std::max(1, WindowImageFrames(0));
  Skin.Image = LoadDivGraphic(1, 1, nullptr, false, file);
  Skin.Loaded = Skin.Image != -1;
  Renderer.ColourTableStale = 1;
  Skin.Width = Skin.Height = 0;
  if (Skin.Loaded) DxGetImageSize(Skin.Image, &Skin.Width, &Skin.Height);
  // More frames than the strip has pixel rows would give cells of no height.
  Skin.Frames = std::clamp(frames, 1, std::max(1, Skin.Height));
  ArrowCounter = 0;
}

void MessageWindow::PlaceText() {
  const int S = std::max(1, ScreenScale);
  const int D = SystemLayoutByScreen() ? S : 1;
  // Slots 1 and 2 give the origin in unscaled pixels; -1 picks a default, e.g. a 640x480 screen
  // with D 1 gives x 16 and y 304.
  const int x = Sys(1) != -1 ? Sys(1) * S : (ScreenWidth / 2) / 20 / D;
  const int y = Sys(2) != -1 ? Sys(2) * S : int(ScreenHeight * 9.5 / 15 / D);
  Renderer.OriginX = float(x);
  Renderer.OriginY = float(y);
  // TextTop and Placed are read after closing: Update clears Placed on the first idle frame.
  TextTop = y;
  Placed = 1;
}

void MessageWindow::Update(PictureSourceReader pictureSource) {
  MessageRequest& rq = WindowRequests.message;
  rq.AllShownThisFrame = 0;
  rq.MessageShowing = Showing ? 1 : 0;
  // Five frames per arrow cell: with 4 frames the counter runs 0..19 and Draw shows cell
  // counter/5.
  ArrowCounter = (ArrowCounter + 1) % (std::max(1, Skin.Frames) * 5);
  // A long text's layout goes on before anything of it is revealed or counted down: the
  // frame that finishes it stands for the frame that took the text.
  if (Showing && Renderer.LayingOut()) {
    // Returning here keeps OpenDelay, pauses and reveals from running until the layout is done.
    LayOutForAFrame(Renderer);
    return;
  }
  if (OpenDelay > 0) {
    // PlaceText runs again on the frame the delay ends; until then Draw shows no text.
    if (--OpenDelay == 0) PlaceText();
    return;
  }
  TextRenderer& r = Renderer;
  r.PreviousShown = r.ShownCount;
  if (r.KeyWaitPending == 0 && r.PauseFrames <= 0)
    r.ShownCount = std::min(r.ShownCount + FrameStep * r.Speed / 30, kMostShown);
  if (r.PauseFrames >= 1) r.PauseFrames -= FrameStep;

  if (Showing) {
    // A close request waits while a choice follows; the choice's own path (CloseWithChoice) closes
    // it then.
    if (rq.ChoiceFollows == 0 && rq.CloseRequested) {
      Close();
      return;
    }
    // A key wait shows the arrow; confirming clears it and the reveal resumes next frame.
    if (r.KeyWaitPending) {
      AllShown = 1;
      if (Confirmed()) r.KeyWaitPending = 0;
      return;
    }
    // Hidden bytes count as shown, so the text is complete once the revealed count plus them
    // reaches the laid-out size.
    if (int64_t(r.ShownCount) + r.HiddenBytes < int64_t(r.WorkText.size())) return;
    rq.AllShownThisFrame = 1;
    AllShown = 1;
    if (rq.ChoiceFollows == 0) {
      if (Confirmed()) Close();
      if (r.AutoClose) Close();
      return;
    }
    // When a choice follows, the arrow stays hidden and no key closes the window.
    AllShown = 0;
    if (rq.CloseWithChoice) Close();
    return;
  }
  ContinueMessageExpansion(rq, pictureSource);
  // Text only becomes non-empty when an expansion delivers it, and an empty result is delivered as
  // one blank, so an empty message still opens.
  if (!rq.Text.empty()) {
    Showing = 1;
    rq.WindowOpen = 1;
    r.Speed = r.DefaultSpeed = Sys(9);
    r.LaidOutSource.clear();
    r.SourceText = rq.Text;
    // Game data version 315 and later take the delay from the request, older data from system slot
    // 10.
    OpenDelay = GameDataVersion >= 315 ? rq.OpenDelay : Sys(10);
    LayOutForAFrame(r);
    PlaceText();
    return;
  }
  if (Placed) {
    Placed = 0;
    rq.WindowOpen = 0;
  }
}

void MessageWindow::Close() {
  MessageRequest& rq = WindowRequests.message;
  AllShown = 0;
  Renderer.SourceText.clear();
  Showing = 0;
  // The interpreter is released only for wait mode 1 and a nonzero generation; the request is then
  // reset so the next command starts clean, and any half-done expansion is dropped.
  if (rq.WaitMode == 1 && rq.WaitingInterpreter.generation != 0)
    LiveEventWaits().EndMessageWait(rq.WaitingInterpreter);
  rq.CloseRequested = 0;
  rq.Text.clear();
  rq.Expanding.reset();
  rq.WaitMode = -1;
  rq.WaitingInterpreter = {};
  rq.WindowOpen = 0;
  rq.ChoiceFollows = 0;
  rq.CloseWithChoice = 0;
}

void MessageWindow::Draw() {
  const int S = std::max(1, ScreenScale);
  if (Skin.Loaded && AllShown && Skin.Image != -1) {
    if (GameIni.SoftModeFlag != 0)
      DxSetBlendMode(1, 254);
    else
      DxSetBlendMode(0, 255);
    const int W = Skin.Width, F = std::max(1, Skin.Frames);
    // Cell height and index: a 64-row strip of 4 frames with ArrowCounter 13 draws rows 32..47.
    const int h = Skin.Height / F;
    const int f = std::min(ArrowCounter / 5, F - 1);
    // The arrow is centred on the x given by system slot 5.
    const int x = Sys(5) - W / 2;
    auto put = [&](int x1, int y1, int x2, int y2) {
      // Scaled drawing cuts the cell into a temporary image and deletes it after each draw.
      int cell = DxCreateSubImage(0, f * h, W, h, Skin.Image);
      if (cell == -1) return;
      DxDrawImageStretched(x1, y1, x2, y2, cell, 1);
      DxDeleteImage(cell);
    };
    if (h > 0 && W > 0) {
      if (Sys(2) == -1) {
        // Without a fixed text y (slot 2 is -1) the arrow sits at 14.2/15 of the screen height,
        // 454 on a 480-row screen.
        const int y = int(ScreenHeight * 14.2 / 15);
        if (S == 1)
          DxDrawImageRegionStretched(x, y, 0, f * h, W, h, Skin.Image, 1);
        else
          put(x * S, y, (x + W) * S, (h + int(14.2 * ChipSize)) * S);
      } else {
        // From version 340 the bottom limit is divided by the scale first; y is the text y plus
        // slot 6, kept between 0 and that limit.
        const int y0 = GameDataVersion >= 340 ? int(ScreenHeight * (14.5 / S) / 15) : int(ScreenHeight * 14.5 / 15);
        const int y = std::max(0, std::min(y0, Sys(2) + Sys(6)));
        if (S == 1)
          DxDrawImageRegionStretched(x, y, 0, f * h, W, h, Skin.Image, 1);
        else
          put(x * S, y * S, (x + W) * S, y * S + Skin.Height * S / F);
      }
    }
  }
  if (OpenDelay <= 0) {
    DxSetBlendMode(0, 255);
    Renderer.Draw(1.0, 1.0, true, 0.0);
  }
}

namespace {
// The play state starts afresh; the skin follows the game data.
const GameStateRegistrar kMessageWindowReset{"message window", [] {
  MessageWindow fresh;
  // The new window keeps the old skin's image handle, so the loaded arrow survives a play-state
  // reset.
  fresh.Skin = LiveMessageWindow.Skin;
  LiveMessageWindow = std::move(fresh);
}};
const GameStateRegistrar kMessageSkinReset{"message window skin", [] {
  // On a game-data reset the image is deleted before the skin is cleared, so no handle is left
  // behind.
  LiveMessageWindow.ReleaseSkin();
  LiveMessageWindow.Skin = {};
}, game_state::Scope::kGameData};
}  // namespace
