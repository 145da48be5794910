// One picture on the game screen: its source, placement and look as value pairs (the
// plain field is the target, the `From` field the value when the change began), its queue
// of delayed operations, its timed effects and its image handles.
//
// Shown value = target + (from - target) * max(0, framesLeft) / max(1, framesTotal): in
// integer arithmetic for positions, angles, opacity, pattern and colours, in doubles for the
// zooms. Commands pass kPictureKeep for an argument that keeps its value.
//
// Image ownership: images of the picture image cache are never released by a picture.
// Images a picture makes itself (XY images, the filtered working copy and its cells) are
// counted in picture_owned_images.h: a copy takes a reference, the last one to let go
// releases them, so nothing is released twice and nothing another picture draws is freed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "text/text_renderer.h"

constexpr int32_t kPictureKeep = -1000000;
// Has the sprite of a character key place a picture where that character carries it,
// measuring only: (character key, picture ID). The map's sprites answer it; the pictures
// are below the map, so the caller hands it in.
using PictureSpriteMeasure = void (*)(int32_t characterKey, int32_t pictureId);
constexpr int32_t kColourWordKeep = 1 << 24;

// Everything a picture holds, with its defaults. Plain data: Game_Picture adds the
// handling of the images it owns.
struct PictureFields {
  // Images and source.
  int32_t imageHandle = 0;
  int32_t previousImageHandle = 0;
  TextRenderer text;  // a text picture's text, its layout and its reveal
  std::vector<int32_t> cellHandles;
  std::vector<int32_t> previousCellHandles;
  std::string lastSourceName;
  std::string sourceName;

  // Placement and look.
  double x = 0, xFrom = 0;
  double y = 0, yFrom = 0;
  int32_t pattern = 1, patternFrom = 1;
  int32_t opacity = 0, opacityFrom = 0;
  int32_t blendType = 0, blendTypeFrom = 0;
  int32_t framesLeft = 0;
  int32_t framesTotal = 0;
  int32_t angle = 0, angleFrom = 0;
  int32_t width = 0, widthFrom = 0;
  int32_t height = 0, heightFrom = 0;
  double zoomX = 100.0, zoomXFrom = 100.0;
  double zoomY = 100.0, zoomYFrom = 100.0;
  int32_t colourR = 0, colourG = 0, colourB = 0;
  int32_t colourRFrom = 0, colourGFrom = 0, colourBFrom = 0;
  int32_t wrapOffsetX = 0, wrapOffsetY = 0;
  // Corners 1 to 4: top-left, top-right, bottom-left, bottom-right. The start values and
  // the drawn corners start at 0 so that nothing reads an unset value.
  std::array<double, 4> cornerX{};
  std::array<double, 4> cornerXFrom{};
  std::array<double, 4> cornerY{};
  std::array<double, 4> cornerYFrom{};
  bool fourCorner = false;

  // Delayed operations: one entry per queued operation in each list.
  std::vector<std::vector<std::string>> delayedStringArgs;  // [0] source or text, [1] watch line
  std::vector<std::vector<int32_t>> delayedOps;             // [0] wait, [1] kind, arguments

  // Flags and identity.
  bool isText = false;
  bool isSized = false;
  bool scrollLinked = false;
  bool tileEdges = false;
  uint16_t anchor = 0;
  uint16_t anchorFrom = 0;
  int32_t id = -1;
  int32_t divisionsX = 1, divisionsY = 1;
  bool erasing = false;
  bool erased = false;
  bool notReady = true;

  // Last drawing.
  double drawnLeft = -100.0, drawnRight = -100.0;
  double drawnTop = -100.0, drawnBottom = -100.0;
  struct Point {
    double x = 0, y = 0;
  };
  std::array<Point, 4> drawnCorners{};  // around the quadrilateral

  // Timed effects (packed colours R * 65536 + G * 256 + B, 100 neutral per channel).
  int32_t flashColour = 0, flashFramesTotal = 0, flashFramesLeft = 0;
  int32_t pulseFlashColour = 0, pulseFlashFramesTotal = 0, pulseFlashFramesLeft = 0;
  int32_t shiftColour = 100 * 65536 + 100 * 256 + 100;
  int32_t shiftColourFrom = 100 * 65536 + 100 * 256 + 100;
  int32_t shiftFramesTotal = 0, shiftFramesLeft = 0;
  int32_t slideX = 0, slideXFrom = 0, slideY = 0, slideYFrom = 0;
  int32_t slideFramesTotal = 0, slideFramesLeft = 0;
  int32_t shakeX = 0, shakeY = 0;
  int32_t shakeSwings = 0, shakeHalfPeriod = 0, shakeCounter = 0;
  int32_t pivotX = 0, pivotXFrom = 0, pivotY = 0, pivotYFrom = 0;
  int32_t pivotZoom = 100, pivotZoomFrom = 100;
  int32_t pivotFramesTotal = 0, pivotFramesLeft = 0;
  int32_t pulseColour = 0, pulsePeriod = 0, pulsePhase = 0, pulseShape = 0;
  int32_t zoomPulseX = 0, zoomPulseY = 0, zoomPulseCounter = 0, zoomPulseHalfPeriod = 0,
          zoomPulsePause = 0;
  int32_t patternFirst = 0, patternLast = 0, patternCountdown = 0, patternInterval = 0,
          patternMode = 0, patternCurrent = 0;
  int32_t localOffsetX = 0, localOffsetXFrom = 0, localOffsetY = 0, localOffsetYFrom = 0;
  int32_t localOffsetFramesTotal = 0, localOffsetFramesLeft = 0;
  int32_t zoomFactorX = 100, zoomFactorXFrom = 100, zoomFactorY = 100, zoomFactorYFrom = 100;
  int32_t zoomFactorFramesTotal = 0, zoomFactorFramesLeft = 0;
  int32_t angleShift = 0, angleShiftFrom = 0, angleShiftFramesTotal = 0, angleShiftFramesLeft = 0;
  int32_t opacityShift = 0, opacityShiftFrom = 0, opacityShiftFramesTotal = 0,
          opacityShiftFramesLeft = 0;

  // Origins (map ID, map event ID, common event ID, line) and shapes.
  std::array<int32_t, 4> showLocation{-1, -1, -1, -1};
  std::array<int32_t, 4> moveLocation{-1, -1, -1, -1};
  std::array<int32_t, 4> effectLocation{-1, -1, -1, -1};
  int32_t shapeKind = -1;
  int32_t shapeParam = -1;
  int32_t shapeFilled = 1;
  int32_t nearestSampling = 0;

  // Movie control and other state.
  int32_t moviePosition = -1;
  int32_t moviePlaying = -1;
  int32_t movieLoop = 0;
  int32_t movieVolume = 0;
  int32_t movieSpeed = 0;
  int32_t movieApplyPending = 0;
  bool zoomFactorActive = false, angleOpacityShiftActive = false, localOffsetActive = false;
  std::vector<std::vector<int32_t>> appliedFilters;  // [kind, a, b, c, d]
  std::vector<std::vector<int32_t>> pendingFilters;
  int32_t filteredImage = -1;
  int32_t originalImage = -1;
  std::vector<int32_t> originalCellHandles;
  int32_t maskUse = 0;
  int32_t sourceKind = 0;  // -1 file via the cache, 1 map shot, 2 screen shot, 3 own images
  int32_t capturePending = 0;
  int32_t hasCut = 0;
  int32_t cutX = 0, cutWidth = 0, cutY = 0, cutHeight = 0;
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t isMovie = 0;
  int32_t drawnOpacity = -1;
  int32_t drawPriority = 0;
  int32_t lineWidth = 1;
  int32_t boundCharacter = -1;
  int32_t boundLayer = -1;
  int32_t attachMode = -1;
  bool drawingAttached = false;
  bool spriteBoundNext = false, spriteBound = false;
  std::vector<int32_t> spriteCharactersNext, spriteCharacters;
  double attachX = 0, attachY = 0, attachZoom = 0;
  std::map<int32_t, int32_t> attachMeasureKeys;
  std::map<int32_t, std::array<int32_t, 5>> attachedDraws;  // key, x, y, value, zoom
  std::vector<std::vector<int32_t>> xyAlpha, xyRed, xyGreen, xyBlue;  // [x][y]
  int32_t xyWidth = 0, xyHeight = 0;
};

// The kinds of delayed operations.
enum PictureOpKind : int32_t {
  kOpShow = 0,
  kOpShowText = 1,
  kOpMove = 2,
  kOpErase = 3,
  kOpShowSized = 4,
  kOpShowCorners = 5,
  kOpMoveCorners = 6,
  kOpEffectBase = 1000,
};

// The arguments of a move (also of a corner move: x and y are then corner 1).
struct PictureMoveArgs {
  double x = 0, y = 0;
  int32_t pattern = kPictureKeep;
  int32_t opacity = kPictureKeep;
  int32_t blendType = 15;  // 15 keeps
  int32_t frames = 0;
  double zoomX = kPictureKeep, zoomY = kPictureKeep;
  int32_t angle = kPictureKeep;
  int32_t colourWord = kColourWordKeep;
};

// The arguments of a show, by name; every one 0 unless set. An image show reads all but
// the further corners (a sized show takes its divisions as its size); a corner show takes
// x, y as corner 1 and the further corners, and keeps zoom and angle when they hold
// kPictureKeep; a text show reads neither divisions nor further corners.
class SaveSync;

struct PictureShowArgs {
  int32_t divisionsX = 0, divisionsY = 0;
  int32_t x = 0, y = 0;
  std::array<int32_t, 6> moreCorners{};  // corners 2, 3 and 4 as X, Y pairs
  int32_t pattern = 0, opacity = 0;
  int32_t option = 0;  // bits 0-3 blend type (15 keeps), 0x100 scroll-linked, 0x200 tiled edges
  int32_t frames = 0;
  int32_t zoomX = 0, zoomY = 0, angle = 0;
  int32_t anchor = 0;
  int32_t colour = 0;  // the packed colour word
};

struct Game_Picture : PictureFields {
  Game_Picture();
  ~Game_Picture();
  Game_Picture(const Game_Picture& other);
  Game_Picture& operator=(const Game_Picture& other);
  Game_Picture(Game_Picture&& other) noexcept;
  Game_Picture& operator=(Game_Picture&& other) noexcept;

  // The defaults of every field but the queue's strings and the "empty" lists.
  void Reset();

  // Shown values now.
  int32_t ShownInt(int32_t target, int32_t from) const;
  double ShownDouble(double target, double from) const;

  // Moves and erases (picture_move.cpp, picture_move_corners.cpp).
  void Move(const PictureMoveArgs& args, int32_t delay, bool relative);
  void MoveCorners(const std::array<double, 4>& xs, const std::array<double, 4>& ys,
                   const PictureMoveArgs& look, int32_t delay, bool relative);
  void Erase(int32_t frames, int32_t delay, int32_t colourWord);

  // The per-frame step (picture_update.cpp) and the replay of the queue.
  void Update();
  void RunDelayedOperations();

  // Filters and own images (picture_filters.cpp).
  void ApplyFilter(const std::vector<int32_t>& entry);
  void MakeFilteredImage();
  // Lets go of the working copy and goes back to the original image; the applied filters
  // are kept (a remade copy applies them again), RestoreUnfilteredImage forgets them too.
  void DropFilteredImage();
  void RestoreUnfilteredImage();
  void ReleaseOwnImages();
  // A copy that came with another picture's working copy makes its own from the original
  // image and the applied filters.
  void RemakeFilteredCopy();

  // Watch line and hit test (picture_watch.cpp, picture_hit_test.cpp).
  std::string LogWatch(int32_t kind) const;
  bool HitTest(int32_t x, int32_t y);
  // The same test on the extent the last measuring left (the caller measured).
  bool HitTestMeasured(int32_t x, int32_t y) const;

  // Save part (picture_save.cpp): Sync reads or writes it, each field once; reload makes
  // the image of a picture read into the live list again.
  void Sync(SaveSync& s, bool reload);
  bool WriteToSave() const;
  bool ReadFromSave(bool reload);

  // Setups (picture_setup.cpp), source loading (picture_source.cpp), drawing and measuring
  // (picture_draw.cpp, picture_draw_kinds.cpp), effects (picture_effects.cpp) and properties
  // (picture_properties.cpp). displayType 4 is a sized show; operationKind is the kind a
  // delayed corner show is queued as.
  void Setup(const std::string& source, const PictureShowArgs& args, int32_t delay, bool relative,
             int32_t displayType);
  void SetupCorners(const std::string& source, const PictureShowArgs& args, int32_t delay,
                    bool relative, int32_t operationKind);
  void SetupText(const std::string& text, const PictureShowArgs& args, int32_t delay,
                 bool relative);
  bool LoadSource(const std::string& name, int32_t divisionsAcross, int32_t divisionsDown);
  bool LoadSourceUncached(int32_t divisionsAcross, int32_t divisionsDown, const std::string& name);
  // Draws the picture (or with draw false only measures it). A picture bound to characters
  // is drawn by their sprites, not by its band: its band draw answers true when the sprites
  // of spriteCharacters are to draw it now (the map scene's band walk has them do it), and
  // draws nothing. Every other draw answers false.
  bool Draw(bool draw);
  void ApplyEffect(int32_t kind, int32_t value1, int32_t value2, int32_t value3, int32_t frames,
                   int32_t delay);
  // Property 8 (under the mouse) measures a picture attached to characters where each of
  // them carries it: measureAt has the sprite of the character key place the picture there
  // (the map's SetSpriteOrder with flag 0). Without it the attached picture is tested where
  // its last measuring left it.
  int32_t GetProperty(int32_t kind, PictureSpriteMeasure measureAt = nullptr) const;

  // Sources (picture_source.cpp, picture_xy_image.cpp, picture_shapes.cpp). CheckSourceFile
  // answers whether a delayed show may be queued; the name may come back expanded.
  // BuildXYImage fills the pixel grids from the XY arrays a "<XY_IMAGE/" or "<XYN_IMAGE/"
  // name gives; ReadShape reads a sized display's shape name (false: no such shape).
  bool CheckSourceFile(std::string& name);
  void BuildXYImage(const std::string& name, bool byName);
  bool ReadShape(const std::string& name);

  // Queues an operation with its wait (picture_queue.cpp; the watch line added when the
  // debug window watches). The queue keeps each operation as a list of words, the form a
  // save stores: shows (of kind kOpShow, kOpShowSized, kOpShowCorners or kOpShowText) and
  // moves are packed by the queue's own routines.
  void QueueShow(int32_t delay, int32_t kind, const PictureShowArgs& args, bool relative,
                 const std::string& source);
  void QueueMove(int32_t delay, const PictureMoveArgs& args, bool relative);
  void QueueMoveCorners(int32_t delay, const std::array<double, 4>& xs, const std::array<double, 4>& ys,
                        const PictureMoveArgs& look, bool relative);
  void QueueOperation(int32_t delay, int32_t kind, const std::vector<int32_t>& args,
                      const std::string& text, int32_t watchKind);

 private:
  void SyncEffects(SaveSync& s);
  void SyncFilters(SaveSync& s);
  void RetainOwned() const;
  void ReleaseOwnedReferences();
  std::vector<int32_t> HeldHandles() const;
};

// Colour shift of a percentage 0..200: trunc((p - 100) * 2.55).
int32_t ColourShiftOfPercent(int32_t percent);
