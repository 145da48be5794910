// The scene loop: runs the current scene once per frame at 60 frames per second until
// the game ends (SceneNumber -1), the window closes or the frame limit is reached.
#pragma once

#include <cstdint>
#include <string>

struct SceneLoopOptions {
  int frames = -1;          // stop after this many frames (-1: no limit)
  std::string screenshot;   // PNG of the last frame, written when the loop ends
  std::string gameFolder;
};

// Keeps frames 1/60 s apart on the kit's clock (waits advance the test clock).
class FramePacer {
 public:
  explicit FramePacer(int fps = 60) : fps_(fps) {}
  void Start();
  void WaitNextFrame();      // waits until the next frame is due
  int64_t FramesPaced() const { return frames_; }

 private:
  int fps_;
  int64_t startMs_ = 0;
  int64_t frames_ = 0;
};

// Returns the number of frames run; false in *screenshotFailed when the PNG could not be written.
int RunSceneLoop(const SceneLoopOptions& options, bool* screenshotFailed);
