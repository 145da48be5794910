// The setups and loading of a picture as they stand until the picture sources are built: a
// setup queues its delayed form or takes its arguments without loading any image (the
// picture stays notReady and is not drawn).
#include <cmath>

#include "display/picture.h"
#include "display/picture_image_cache.h"
#include "display/picture_list.h"

void ApplyPictureLook(Game_Picture& p, const PictureMoveArgs& a);

namespace {

// Reads the 13 show arguments, missing ones as 0: divisions, position, pattern, opacity, blend
// word, frames, zooms, angle, anchor and colour word.
void TakeShowArguments(Game_Picture& p, const std::vector<int32_t>& args, bool relative) {
  std::vector<int32_t> a(args);
  a.resize(13, 0);
  // When no transition runs, the current look becomes the from values; during a transition the
  // earlier from values are kept.
  if (p.framesLeft <= 0) {
    p.xFrom = p.x, p.yFrom = p.y, p.patternFrom = p.pattern, p.opacityFrom = p.opacity;
    p.blendTypeFrom = p.blendType, p.angleFrom = p.angle, p.zoomXFrom = p.zoomX, p.zoomYFrom = p.zoomY;
    p.colourRFrom = p.colourR, p.colourGFrom = p.colourG, p.colourBFrom = p.colourB;
  }
  // A relative position adds to the from position: xFrom 100 and argument 20 give x 120.
  p.x = a[2] + (relative ? p.xFrom : 0);
  p.y = a[3] + (relative ? p.yFrom : 0);
  PictureMoveArgs look;
  look.pattern = a[4];
  look.opacity = a[5];
  // The blend word's low four bits are the blend type; bit 0x100 links the picture to the scroll
  // and bit 0x200 sets tileEdges.
  look.blendType = a[6] & 15;
  look.zoomX = a[8];
  look.zoomY = a[9];
  look.angle = a[10];
  look.colourWord = a[12];
  ApplyPictureLook(p, look);
  p.scrollLinked = (a[6] & 0x100) != 0;
  p.tileEdges = (a[6] & 0x200) != 0;
  p.anchorFrom = p.anchor;
  // Anchors outside 0..6 become 0.
  p.anchor = static_cast<uint16_t>(a[11] < 0 || a[11] > 6 ? 0 : a[11]);
  // Division counts below 1 become 1.
  p.divisionsX = std::max(1, a[0]);
  p.divisionsY = std::max(1, a[1]);
  p.framesLeft = p.framesTotal = a[7];
  p.erased = p.erasing = false;
}

void TakeName(Game_Picture& p, const std::string& name) {
  // A changed name marks the previous name's use with 0 before the new name is marked with -1.
  if (name != p.sourceName) MarkPictureImageUse(p.lastSourceName, 0, p.id);
  p.sourceName = name;
  p.lastSourceName = name;
  MarkPictureImageUse(name, -1, p.id);
}

// Pads the arguments to count and appends the relative flag, which the replay reads back as the
// last integer.
std::vector<int32_t> WithRelative(const std::vector<int32_t>& args, size_t count, bool relative) {
  std::vector<int32_t> queued(args);
  queued.resize(count, 0);
  queued.push_back(relative ? 1 : 0);
  return queued;
}

}  // namespace

void Game_Picture::Setup(const std::string& source, const std::vector<int32_t>& args, int32_t delay,
                         bool relative, int32_t displayType) {
  // A delay of 1 or more only queues the call; the replay calls back with delay 0.
  if (delay >= 1) {
    // Display type 4 is queued as its own kind so that the replay keeps isSized.
    QueueOperation(delay, displayType == 4 ? kOpShowSized : kOpShow, WithRelative(args, 13, relative), source, 0);
    return;
  }
  // The unfiltered image is restored and the picture's own images are released before the new
  // source is taken.
  RestoreUnfilteredImage();
  ReleaseOwnImages();
  sourceKind = -1;
  isText = false;
  isSized = displayType == 4;
  fourCorner = false;
  TakeName(*this, source);
  TakeShowArguments(*this, args, relative);
}

void Game_Picture::SetupCorners(const std::string& source, const std::vector<int32_t>& args, int32_t delay,
                                bool relative, int32_t operationKind) {
  if (delay >= 1) {
    QueueOperation(delay, kOpShowCorners, WithRelative(args, 19, relative), source, 0);
    return;
  }
  RestoreUnfilteredImage();
  ReleaseOwnImages();
  sourceKind = -1;
  isText = isSized = false;
  TakeName(*this, source);
  std::vector<int32_t> a(args);
  a.resize(19, 0);
  // Arguments 0 and 1 are the divisions; the corners follow.
  for (int i = 0; i < 4; ++i) {
    // Corner pairs start at index 2: arguments 2 and 3 are corner 0 and arguments 8 and 9 corner
    // 3; current and from values match, so nothing moves.
    cornerX[i] = cornerXFrom[i] = a[2 + 2 * i];
    cornerY[i] = cornerYFrom[i] = a[3 + 2 * i];
  }
  fourCorner = true;
  erased = erasing = false;
  // framesLeft 0 means no transition runs.
  framesLeft = framesTotal = 0;
}

void Game_Picture::SetupText(const std::string& textSource, const std::vector<int32_t>& args, int32_t delay,
                             bool relative) {
  if (delay >= 1) {
    QueueOperation(delay, kOpShowText, WithRelative(args, 11, relative), textSource, 0);
    return;
  }
  RestoreUnfilteredImage();
  ReleaseOwnImages();
  // A text picture marks its last image name with 1 but keeps lastSourceName.
  if (!lastSourceName.empty()) MarkPictureImageUse(lastSourceName, 1, id);
  isText = true;
  isSized = fourCorner = false;
  // The text state is cleared before the new source text is stored.
  text = PictureText{};
  text.SourceText = textSource;
  std::vector<int32_t> a(args);
  a.resize(11, 0);
  // Only arguments 0 and 1, the position, are applied; they also become the from position.
  x = xFrom = a[0];
  y = yFrom = a[1];
  erased = erasing = false;
  // A text picture is marked ready, while the image setups leave notReady as it was.
  notReady = false;
}

// Loading always answers false, so no image is loaded.
bool Game_Picture::LoadSource(const std::string&, int32_t, int32_t) { return false; }

bool Game_Picture::LoadSourceUncached(int32_t, int32_t, const std::string&) { return false; }
