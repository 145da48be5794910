// What a page gives the event's character: graphic, animation, movement settings, facing,
// pattern, its move route and the option block.
#include "gamedata/game_data_version.h"
#include "map/character_settings.h"
#include "map/game_event.h"

namespace {

constexpr uint8_t kOptionStepAnimation = 0x1;
constexpr uint8_t kOptionWalkAnimation = 0x2;
constexpr uint8_t kOptionDirectionFix = 0x4;
constexpr uint8_t kOptionThrough = 0x8;
constexpr uint8_t kOptionAboveOthers = 0x10;

// The route's option bytes.
constexpr size_t kMoveTypeByte = 0, kAnimSpeedByte = 1, kMoveSpeedByte = 2, kFrequencyByte = 3, kBitsByte = 4;

}  // namespace

// When set, ApplyPageSettings keeps the current graphic, animation flags, opacity, blend and
// movement bytes, and for data from version 356 on, the option block as well.
bool ReloadPageRefresh = false;

void Game_Event::ApplyOptionBlock(const EventPage& p) {
  const uint8_t bits = p.route.options[kBitsByte];
  // Clears any erase fade by setting both counters to -1.
  eraseFadeLeft = eraseFadeTotal = -1;
  tallCollision = (bits & kOptionTallCollision) != 0;
  directionFix = (bits & kOptionDirectionFix) != 0;
  through = (bits & kOptionThrough) != 0;
  aboveOthers = (bits & kOptionAboveOthers) != 0;
  pageFlags.assign(p.extraSettings.begin(), p.extraSettings.end());
  // At least one byte is kept, so byte 0, the image number, always exists.
  if (pageFlags.empty()) pageFlags.push_back(0);
  // Whole-tile steps make each step two half tiles.
  stepLength = CharacterSettingByte(kSettingWholeTileSteps) == 1 ? 2 : 1;
}

void Game_Event::ApplyPageSettings(const EventPage& p, bool hadPage) {
  const uint8_t bits = p.route.options[kBitsByte];
  graphicNumber = p.graphicNumber;
  if (!ReloadPageRefresh) {
    SetGraphic(p.graphicName);
    walkAnimation = (bits & kOptionWalkAnimation) != 0;
    stepAnimation = (bits & kOptionStepAnimation) != 0;
    opacity = p.opacity;
    blendType = p.blend;
    moveType = p.route.options[kMoveTypeByte];
    animSpeed = p.route.options[kAnimSpeedByte];
    moveSpeed = p.route.options[kMoveSpeedByte];
    moveFrequency = p.route.options[kFrequencyByte];
    // From version 356 on, the option block is applied before the facing and route; older data
    // apply it last.
    if (GameDataVersion >= 356) ApplyOptionBlock(p);
  }
  // The facing and pattern stay only when the page's extra byte 3 is nonzero and the event already
  // had a page.
  const bool facingStays = p.extraSettings.size() > 3 && p.extraSettings[3] != 0 && hadPage;
  if (GameDataVersion >= 317) {
    // From version 317 on, the page is compared with the current facing and pattern, and
    // pageDirection and stopPattern follow whatever results.
    if (!facingStays && p.facing != direction) {
      direction = p.facing;
      directionBeforeEvent = 0;
    }
    pageDirection = direction;
    if (!facingStays && p.pattern != pattern) pattern = p.pattern;
    stopPattern = pattern;
  } else {
    if (!facingStays && p.facing != pageDirection) {
      direction = pageDirection = p.facing;
      directionBeforeEvent = 0;
    }
    // Older data apply the pattern even when facingStays is set.
    if (p.pattern != stopPattern) pattern = stopPattern = p.pattern;
  }
  // During a forced route, the page route waits in savedMoveRoute from step 0 instead of replacing
  // the running route.
  if (forcedRoute) {
    savedMoveRoute = p.route;
    savedRouteIndex = 0;
  } else {
    moveRoute = p.route;
    routeIndex = 0;
    ValidateMoveRoute();
  }
  if (GameDataVersion < 356) ApplyOptionBlock(p);
}

void Game_Event::ClearPageGraphic() {
  graphicNumber = -1;
  SetGraphic("");
  // Drops every layer above 0; layer 0 and any lower layers keep their entries.
  layerGraphics.erase(layerGraphics.upper_bound(0), layerGraphics.end());
  SetGraphicByName(0, "<CLEAR>");
  through = true;
  moveType = 0;
}
