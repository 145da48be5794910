// The screen transition, the two screen buffers and the mouse confinement.
//
// A transition keeps the screen drawn so far (PreviousScreenImage) and draws it over the new
// screen for TransitionFrames frames: a plain fade lowers its opacity from 255 to 0; a rule
// transition keeps an old pixel while the rule image is brighter there than the border,
// which rises from 0 to 255, so the rule's dark parts change first.
#include <algorithm>

#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/paths.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_size.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"

namespace {

void Close(int32_t& image) {
  if (image > 0 && DxIsInitialized()) DxCloseHandle(image);
}

// The rule image of a path from the data folder, through the path rule and the game files.
int32_t LoadRuleImage(const std::string& name) {
  if (!IsPathInsideGameFolder(name)) {
    ReportError(true, GetMessageText(L"上位フォルダ(../)のファイルにはアクセスできません。"), name,
                FormatProcessingLocation(true));
    return 0;
  }
  const int image = OpenGameFile(10, 0, DataFolderPath + name);
  return image > 0 ? image : 0;
}

}  // namespace

void ScreenRecord::CreateBuffers() {
  Close(PreviousScreenImage);
  Close(FrozenScreenImage);
  PreviousScreenImage = FrozenScreenImage = 0;
  TransitionPrepared = 0;  // the kept screen went with the old buffer
  if (!DxIsInitialized()) return;
  const int scale = std::max(ScreenScale, 1);
  const int w = ScreenWidth / scale * scale, h = ScreenHeight / scale * scale;
  PreviousScreenImage = std::max(DxMakeScreen(w, h, 0), 0);
  FrozenScreenImage = std::max(DxMakeScreen(w, h, 0), 0);
}

void ScreenRecord::ReleaseBuffers() {
  Close(PreviousScreenImage);
  Close(FrozenScreenImage);
  PreviousScreenImage = FrozenScreenImage = 0;
  if (ActiveRuleImage != TransitionRuleImage) Close(ActiveRuleImage);
  Close(TransitionRuleImage);
  ActiveRuleImage = -1;
  TransitionRuleImage = 0;
}

void TransitionChoice::Sync(SaveSync& s) { s.Fields(imageNumber, frames, byImage); }

int32_t ClampTransition(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 65535)); }

void ScreenRecord::ChooseTransition(int imageNumber, int frames, bool flag) {
  chosenTransition = {imageNumber, frames, static_cast<uint8_t>(flag ? 1 : 0)};
  SetTransition(imageNumber, frames, flag);
}

void ScreenRecord::RestoreChosenTransition() {
  SetTransition(chosenTransition.imageNumber, chosenTransition.frames, chosenTransition.byImage != 0);
}

int ScreenRecord::SetTransition(int imageNumber, int frames, bool flag) {
  if (imageNumber == -2) {
    // After a load: the chosen image again; the frames and the flag stay.
    if (!TransitionImagePath.empty()) {
      if (TransitionRuleImage >= 1 && TransitionRuleImage != ActiveRuleImage) Close(TransitionRuleImage);
      TransitionRuleImage = LoadRuleImage(TransitionImagePath);
    }
    return TransitionRuleImage > 0 ? 1 : 0;
  }
  if (TransitionRuleImage >= 1 && TransitionRuleImage != ActiveRuleImage) Close(TransitionRuleImage);
  TransitionRuleImage = 0;
  if (imageNumber >= 0) {
    TransitionImagePath = SystemDatabase.ReadString(11, imageNumber, 0);
    TransitionRuleImage = LoadRuleImage(TransitionImagePath);
    TransitionPlainFade = 0;
  } else {
    TransitionImagePath.clear();
    TransitionPlainFade = 1;
  }
  TransitionFrames = std::clamp(frames, 0, 65535);
  TransitionFlag = flag ? 1 : 0;
  return TransitionRuleImage > 0 ? 1 : 0;
}

void ScreenRecord::PrepareTransition() {
  if (PreviousScreenImage <= 0) CreateBuffers();
  if (PreviousScreenImage > 0) DxCopyScreenToImage(PreviousScreenImage);
  TransitionPrepared = 1;
}

void ScreenRecord::StartTransition() {
  if (!TransitionPrepared) PrepareTransition();
  if (TransitionRunning) return;
  TransitionPrepared = 0;
  TransitionRunning = 1;
  TransitionCounter = TransitionFrames;
  if (ActiveRuleImage != TransitionRuleImage) Close(ActiveRuleImage);
  // A rule transition without its image falls back to a plain fade.
  ActivePlainFade = TransitionPlainFade || TransitionRuleImage <= 0 ? 1 : 0;
  ActiveRuleImage = TransitionRuleImage;
  TransitionFramesLeft = TransitionFramesTotal = TransitionFrames;
}

bool ScreenRecord::ExecuteTransition() {
  if (!TransitionPrepared) PrepareTransition();
  if (TransitionRunning) return false;
  StartTransition();
  return true;
}

void ScreenRecord::UpdateTransition() {
  if (!TransitionRunning) return;
  TransitionCounter = std::max(TransitionCounter - std::max(FrameStep, 1), -10);
  TransitionFramesLeft = TransitionCounter;
}

void ScreenRecord::DrawTransition() {
  if (!TransitionRunning) return;
  DxSetDrawTint(255, 255, 255);
  if (TransitionFramesLeft >= 0 && TransitionFramesTotal > 0) {
    const int p = static_cast<int>(int64_t{TransitionFramesLeft} * 255 / TransitionFramesTotal);
    if (ActivePlainFade != 0) {
      DxSetBlendMode(1, p);
      DxDrawImage(0, 0, PreviousScreenImage, 0);
    } else {
      DxSetBlendMode(1, 255);
      DxDrawImageThroughPattern(PreviousScreenImage, ActiveRuleImage, 255 - p);
    }
    DxSetBlendMode(0, 255);
    return;
  }
  if (TransitionStartPending) {
    TransitionStartPending = 0;
    if (PreviousScreenImage > 0) DxCopyScreenToImage(PreviousScreenImage);
    TransitionPrepared = 0;
    TransitionRunning = 1;
    TransitionCounter = TransitionFramesLeft = TransitionFramesTotal;
    return;
  }
  TransitionRunning = 0;
  ActivePlainFade = -1;
  if (ActiveRuleImage != TransitionRuleImage) Close(ActiveRuleImage);
  ActiveRuleImage = -1;
}

int ScreenRecord::ClipMouse(int option) {
  if (option != -1) MouseClipOption = std::clamp(option, 0, 1);
  if (!DxIsInitialized()) return 0;
  if (GameIni.WindowModeFlag != 0 && MouseClipOption != 0 && MouseClipAllowed != 0) {
    double sx = 1, sy = 1;
    DxGetWindowScale(&sx, &sy);
    return DxConfineMouse(1, static_cast<int>(ScreenWidth * sx), static_cast<int>(ScreenHeight * sy));
  }
  return DxConfineMouse(0, 0, 0);
}
