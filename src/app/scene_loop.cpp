#include "app/scene_loop.h"

#include "app/startup.h"
#include "app/title_scene.h"
#include "interpreter/event_frame.h"
#include "display/game_screen_sound.h"
#include "display/picture_list.h"
#include "display/screen.h"
#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "foundation/frame_counters.h"
#include "foundation/save_buffer.h"
#include "sound_input/input.h"
#include "platform/dx.h"
#include "app/audio_capture.h"
#include "sound_input/ggs4.h"
#include "sound_input/sound_manager.h"

void FramePacer::Start() {
  startMs_ = DxGetTickMs64();
  frames_ = 0;
}

void FramePacer::WaitNextFrame() {
  ++frames_;
  int64_t due = startMs_ + frames_ * 1000 / fps_;
  int64_t now = DxGetTickMs64();
  if (due > now) {
    DxWaitMs(static_cast<int>(due - now));
  } else if (now - due > 250) {
    // Far behind (a long load, a stopped debugger): start counting again from now.
    startMs_ = now;
    frames_ = 0;
  }
}

namespace {

void TitleFrame(const SceneLoopOptions& o, int frame) {
  DrawStartScreen(o.gameFolder, frame);
  // Lead: the title scene of the game (the title screen's common event, the new game and
  // load choices) replaces the start screen once game data is read.
}

void MapFrame(const SceneLoopOptions& o, int frame) {
  // Lead: the map scene's frame (update and draw) goes here. Until it lands the events
  // run here, in the map-scene frame's order.
  RunEventFrame();
  // The pictures follow the message and choice windows in the update.
  GamePictures.Update();
  FlushSaveFileWrites();  // the update's end: each save changed this frame is written once
  // The screen's tone, flash and transition, until the map scene draws them in its frame.
  LiveScreenSound.UpdateEffects();
  Screen.UpdateTransition();
  DxClearDrawScreen();
  LiveScreenSound.ApplyTone(true, false);
  LiveScreenSound.ApplyTone(false, true);
  DxSetBlendMode(0, 255);
  LiveScreenSound.DrawFlash();
  Screen.DrawTransition();
}

}  // namespace

int RunSceneLoop(const SceneLoopOptions& o, bool* screenshotFailed) {
  if (screenshotFailed) *screenshotFailed = false;
  FramePacer pacer;
  pacer.Start();
  int frame = 0;
  bool screenshotTaken = false;
  int previousScene = -2;  // the scene at the end of the previous pass
  auto takeScreenshot = [&] {
    screenshotTaken = true;
    if (DxSaveScreenPng(o.screenshot) != 0 && screenshotFailed) *screenshotFailed = true;
  };
  while (SceneNumber != -1) {
    if (o.frames >= 0 && frame >= o.frames) break;
    if (DxPumpMessages() != 0) {
      SceneNumber = -1;
      break;
    }
    PollInput();
    if (Screen.resetRequested) {
      // F12 pressed on a modal screen: back to the title, between frames. The play state
      // starts afresh; the game data read at start-up stays.
      ReturnToTitle();
    }
    if (Screen.reloadRequested) {
      // F11 pressed on a modal screen: the game data is read again once the map scene
      // can do it; nothing is loaded while no map scene runs.
      Screen.reloadRequested = 0;
    }
    if (DebugTextChanged) DebugWindow::Refresh();
    // The map scene looks for the pad's hat again each time it starts.
    if (SceneNumber == 1 && previousScene != 1) InputState.RedetectPad();
    const int sceneBefore = SceneNumber;
    switch (SceneNumber) {
      case 0: TitleFrame(o, frame); break;
      case 1:
        MapFrame(o, frame);
        LiveSoundManager.Update();
        break;
      default: DxClearDrawScreen(); break;
    }
    if (sceneBefore == 1 && SceneNumber != 1) {
      // Leaving the map scene: MIDI stops, SEs stop, every sound is let go.
      Ggs4::Instance().Stop();
      LiveSoundManager.StopSe(0);
      LiveSoundManager.ReleaseUnused(true);
    }
    previousScene = SceneNumber;
    CaptureFrameAudio();
    UpdateFrameCounters(true);
    ++frame;
    bool last = o.frames >= 0 && frame >= o.frames;
    if (last && !o.screenshot.empty()) takeScreenshot();
    DxPresent();
    if (!last) pacer.WaitNextFrame();
  }
  // Ended before the frame limit (window closed, game over, no frames asked): the screen as
  // it stands is the last frame.
  if (!o.screenshot.empty() && !screenshotTaken) takeScreenshot();
  return frame;
}
