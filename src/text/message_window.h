// The message window: shows the text of a message command progressively, waits for the
// player and releases the interpreter that waits for it. The message command fills
// WindowRequests.message; every map-scene frame Update takes a new request, reveals the
// text at the message speed, handles key waits and closes; Draw draws the page arrow and
// the text.
//
// Each map-scene frame updates the choice window before the message window and draws the
// message window before the choice window.
#pragma once

#include <cstdint>
#include <string>

#include "text/text_expand.h"
#include "text/text_renderer.h"

// The page-arrow strip. It follows the game data, so a fresh play state keeps it.
struct MessageWindowSkin {
  int Image = -1;            // -1 when none
  bool Loaded = false;
  int32_t Width = 0, Height = 0;
  int32_t Frames = 1;        // arrow frames stacked vertically, 1 .. the strip's height
};

struct MessageWindow {
  TextRenderer Renderer;
  MessageWindowSkin Skin;
  int32_t ArrowCounter = 0;  // 0 .. 5 x Skin.Frames - 1
  int32_t OpenDelay = 0;     // frames before the text is placed and shown
  uint8_t Showing = 0;
  uint8_t AllShown = 0;      // the text is complete (or waits for a key): the arrow shows
  int32_t Placed = 0;
  int32_t TextTop = 0;
  // Where the message command stood, for the window's own reports.
  int32_t LocationMapEvent = -1, LocationCommon = -1, LocationLine = -1;

  // (Re)loads the page-arrow strip from the system database (type 10, data 0).
  void LoadSkin();
  void ReleaseSkin();
  // pictureSource: what "\pic[" codes insert, for a message text still being expanded.
  void Update(PictureSourceReader pictureSource);
  void Draw();
  // Ends the message and lets the waiting interpreter (if it still exists) go on.
  void Close();
  void PlaceText();
};

// The one message window of the map scene.
extern MessageWindow LiveMessageWindow;

// The window images named by the system database (type 10): the file of data n and its
// frame count (field 1); "" and 1 when the data is missing.
std::string WindowImageName(int data);
int32_t WindowImageFrames(int data);
