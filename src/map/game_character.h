// Characters on the map: the player, the party members who follow the player, and the
// map events share this one record. Positions: `x`, `y` in half tiles, `realX`, `realY`
// in quarter pixels; a character at rest stands at realX = x * ChipSize * 2 + 4 *
// pendingStepX. Steps and collision: character_steps.cpp; jumps, turns, graphics and
// picture links: character_actions.cpp; move routes: move_route.cpp; the frame's glide
// and animation: character_update.cpp; the saved state: character_save.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gamedata/records.h"

class SaveSync;

class CharacterSprite;

// Set when a character's graphic changes; the map scene rebuilds the sprites.
extern bool CharacterGraphicsChanged;

// Where the last placement or transfer was asked for (the move command fills it): a
// position outside the map reported later, when no command runs, names this place.
struct MoveOrigin {
  int mapId = -1;
  int mapEventId = -1;
  int commonEventId = -1;
  int line = -1;
};
extern MoveOrigin MoveOriginLocation;

struct Game_Character {
  std::map<int, std::string> layerGraphics;  // layer -> file; layer 0 mirrors graphicName
  std::string graphicName;                   // layer 0's file (UTF-8)
  int32_t id = -2;  // -2 player, -3 to -7 party members 1 to 5, 0 and up a map event
  int32_t x = 0, y = 0;          // half tiles
  int32_t realX = 0, realY = 0;  // quarter pixels
  int32_t graphicNumber = -1;    // a tile chip shown as the graphic; -1 none
  int16_t opacity = 255;
  int16_t blendType = 0;
  int16_t direction = 2;  // facing, 1 to 9 as on a numeric keypad
  int16_t pattern = 1;
  int16_t stopPattern = 1;
  int16_t pageDirection = 2;
  int16_t spriteOption = 0;  // 0 normal, 1 "T.png", 2 "TX.png", -1 "$.png"
  bool forcedRoute = false;
  bool through = false;
  bool isPlayerSide = false;
  bool eightWayFacing = true;
  bool eventFlag = false;
  bool holdStopCount = false;
  int16_t moveType = 0;
  int16_t moveSpeed = 3;      // 0 to 6
  int16_t animSpeed = 2;      // 0 to 6
  int16_t moveFrequency = 6;
  int16_t animStep = 0;
  uint16_t patternBase = 1;
  int32_t stopCount = 0;
  int32_t jumpCount = 0, jumpPeak = 0;
  int32_t waitCount = 0;
  int32_t directionBeforeEvent = 0;
  MoveRoute moveRoute = MoveRoute::PageDefault();
  MoveRoute savedMoveRoute = MoveRoute::PageDefault();
  int16_t routeIndex = 0, savedRouteIndex = 0;
  bool walkAnimation = true;
  bool stepAnimation = false;
  bool directionFix = false;
  bool aboveOthers = false;
  bool facingPlayerForEvent = false;
  int32_t stepLength = 1;  // half tiles per step
  bool tallCollision = false;
  bool slideOnBlockedDiagonal = false;
  bool slideOnce = false;
  int16_t spriteState = -1;
  bool erased = false;
  bool noCollision = false;
  bool stepRecorded = false;
  bool moving = false;
  bool wasMoving = false;
  int32_t altitude = 0;
  std::vector<int32_t> routeVariables;
  int32_t spriteCellWidth = 0, spriteCellHeight = 0;
  int32_t toneColor = 0, toneFrames = 1, toneFramesLeft = 0;
  int32_t shakeAmplitudeX = 0, shakeAmplitudeY = 0, shakeCount = 0, shakePeriod = 1,
          shakePhase = 0;
  int32_t shakeOffsetX = 0, shakeOffsetY = 0;
  int32_t flashColor = 0, flashPeriod = 0, flashPhase = 0, flashMode = 0;
  int32_t lastStepDirection = 0;
  bool wasMoving2 = false;
  int32_t pixelMoveGrace = 0;
  // The active page's option bytes; byte 0 is the character's image number.
  std::vector<uint8_t> pageFlags = std::vector<uint8_t>(1, 0);
  std::vector<int32_t> stepHistory;
  int32_t effectTarget = 0, effectStart = 0, effectFramesLeft = 0, effectFrames = 0,
          effectValue = 0;
  int32_t animateAlways = 0;
  int32_t graphicsChanged = 0;
  bool spriteReady = false;  // drawn through the screen mask
  CharacterSprite* sprite = nullptr;
  int32_t pendingStepX = 0, pendingStepY = 0;  // pixels between cells after pixel moves
  int32_t pixelMoving = 0, pixelCrossedCell = 0;
  int32_t pixelMoveX = 0, pixelMoveY = 0;
  int32_t pixelMovedX = 0, pixelMovedY = 0;
  int32_t pixelMovedX1 = 0, pixelMovedY1 = 0, pixelMovedX2 = 0, pixelMovedY2 = 0;
  std::vector<int32_t> pixelHistoryX, pixelHistoryY;
  bool pixelMovedThisFrame = false;
  std::array<std::map<int, int>, 4> pictureLinks;  // per layer set: picture ID -> value
  bool hasPictureLinks = false;
  std::unordered_map<int, bool> changedLayers;
  int32_t eventSaveMode = 0;
  int32_t copySourceId = -999;
  int32_t savedCopySource = -999, savedTrigger = 0, savedPageByte1 = -1, savedPageByte2 = -1,
          savedPageByte0 = -1, savedTallCollision = 0;
  double animTimer = 0;
  int32_t targetFlags = 0;
  std::deque<std::pair<int, int>> plannedPath;
  std::deque<std::pair<int, int>> localPath;
  int32_t targetX = -1, targetY = -1;  // tiles
  int32_t replanCountdown = 0;

  Game_Character();
  Game_Character(const Game_Character&) = default;
  Game_Character& operator=(const Game_Character&) = default;
  Game_Character(Game_Character&&) = default;
  Game_Character& operator=(Game_Character&&) = default;
  virtual ~Game_Character() = default;

  // Re-selects the active page of a map event; nothing for the player and party.
  virtual void RefreshPage(int force) {}
  // What a save keeps to make a run-time event again: its trigger and the option bytes 1
  // and 2 of its first stored page (-1 each when that page holds fewer than three); 0, -1,
  // -1 for characters that are no map event.
  virtual std::array<int32_t, 3> RuntimeCreationValues() const { return {0, -1, -1}; }
  // Hands the values read back from a save (savedTrigger, savedPageByte1 and 2) to a map event.
  virtual void TakeRuntimeCreationValues() {}

  // ---- Record (game_character.cpp)
  // Step length, tall collision and the pattern base from the basic settings.
  void ApplyMovementSettings();
  // moving = the fine position differs from the map position; answers it.
  bool UpdateMovingFlag();
  int32_t ScreenX(bool wrap) const;  // centre X in pixels
  int32_t ScreenY(bool wrap) const;  // foot Y with the jump arc and altitude
  int32_t ScreenZ() const;           // draw-order key
  bool HasTarget() const { return targetX != -1 || targetY != -1; }
  bool ClearTarget();
  bool HasGraphic() const { return !graphicName.empty() || graphicNumber != -1; }

  // ---- Steps and collision (character_steps.cpp)
  bool CanMove(int x, int y, int direction) const;
  bool IsPassableStep(int x, int y, int direction) const;
  void MoveDown(bool turnFirst);
  void MoveLeft(bool turnFirst);
  void MoveRight(bool turnFirst);
  void MoveUp(bool turnFirst);
  void MoveDownLeft(bool turnFirst);
  void MoveDownRight(bool turnFirst);
  void MoveUpLeft(bool turnFirst);
  void MoveUpRight(bool turnFirst);
  void MoveRandom();
  void MoveTowardPlayer();
  // One step toward a character (a is a character code: -2 the player, -3 to -7 a party
  // member, 0 and up a map event's ID) or toward tile (a, b). False when there is nothing
  // to step toward; true whenever a step was tried.
  bool MoveTowardTarget(bool byCharacter, int a, int b = 0);
  // ---- Path walking (path_following.cpp)
  // Sets a target tile (setNew 1, path mode flags: 1 local detours, 16 plan around
  // characters) or goes on toward the current one (setNew 0, flags -1); answers the next
  // tile to step toward, false when there is none (the target reached or given up).
  bool UpdateTargetMove(int setNew, int gx, int gy, int flags, int& nextX, int& nextY);
  // Plans a path from the character's tile to (gx, gy), optionally around the tiles where
  // characters stand; out receives the cells after the start.
  bool FindPathToTarget(int gx, int gy, bool useOccupancy, std::deque<std::pair<int, int>>& out,
                        bool shortSearch);
  void MoveAwayFromPlayer();
  void MoveForward();
  void MoveBackward();
  void MoveTo(int x, int y, int halfTileUnits);

  // ---- Jumps, turns, graphics, picture links (character_actions.cpp)
  void Jump(int dx, int dy);
  void JumpBy(int dx, int dy);
  void TurnLeft();
  void TurnRight();
  void TurnRandom();
  void TurnTowardPlayer();
  void TurnAwayFromPlayer();
  void TurnTowardAngle(int dx, int dy);
  void SetGraphic(const std::string& name);
  void SetGraphicByName(int layer, const std::string& name);
  void FlagLayersChanged();
  void BindPicture(int pictureId, int layerSet, int value);
  void RefreshPictureBindings();

  // ---- Move routes (move_route.cpp)
  void ForceMoveRoute(MoveRoute route);
  // Reports arguments the installed route may not use on this character.
  void ValidateMoveRoute() const;
  void RunForcedMoveRoute();
  void RunEventMoveRoute();

  // ---- Frame update (character_update.cpp)
  void Update();
  void UpdateMove();
  void AdvanceAnimationCounters();
  void MoveByPixels(int dx, int dy);

  // ---- Saved state (character_save.cpp), through SaveBuffer. SyncState reads or writes
  // it, each field once; ReadState answers false (the buffer's overrun flag set) when the
  // data ends early or a count does not fit.
  void SyncState(SaveSync& s);
  void WriteState() const;
  bool ReadState();

 private:
  void SyncLayers(SaveSync& s);
  void SyncPictureLinks(SaveSync& s);
  void SyncRuntimeCreation(SaveSync& s);
  void StepStraight(int direction, bool turnFirst);
  void StepDiagonal(int direction, bool turnFirst);
  void FaceIfFree(int direction);
  int DiagonalFallback(int direction) const;
};

// Answers whether no map event (other than one with the player's ID) that has a graphic
// and is not `through` blocks half tile (x, y).
bool IsCellFreeOfEvents(int x, int y, bool exactRow);

// Shifts a reference position near a map edge by one map length (mode 1 x, 2 y, 3 both);
// answers whether it moved.
bool WrapCoordinate(int axisMode, int& x, int& y);

// Frames between walking patterns for animation speed 0 to 6 (clamped), by the
// walking-pattern count of the basic settings.
int AnimationInterval(int animSpeed);

// One runner call of a forced route and of an event's own route.
void RunForcedMoveRoute(Game_Character& character);
void RunEventMoveRoute(Game_Character& character);
