// Every picture of the game, sorted by ID, with a sampled index for the lookup by ID and
// the seven draw bands. GamePictures is the live list; save snapshots hold further lists
// that only store pictures.
//
// Bands, by ID: 0 for 0..99999, 1 for 100000 and above, 2 for -1..-99999, 3 to 5 for each
// further 100000 below, 6 for -400000 and below. The bands and the draw order hold picture
// IDs, never references, so that inserting and erasing pictures cannot leave them dangling.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "picture/picture.h"

class SaveSync;
struct ScreenMaskState;

constexpr int32_t kNoPictureId = -2000000000;
constexpr int32_t kMaxPictureCount = 32767;  // a save counts pictures in 16 bits

// What a show of a range sets up: the source and its arguments.
struct PictureShowRequest {
  std::string source;    // source name, or the text of a text show
  PictureShowArgs show;  // the setup's arguments
  int32_t delay = 0;
  bool relative = false;
};

struct Game_PictureList {
  std::vector<Game_Picture> pictures;  // ascending id, unique
  int32_t count = 0;
  std::array<int32_t, 31> sampleIds{};
  int32_t lastFoundIndex = 0;
  std::array<std::vector<int32_t>, 7> bandLists;  // picture IDs in draw order

  Game_PictureList() { Clear(false); }

  // Destroys every picture; with alsoImages also releases the picture image cache.
  void Clear(bool alsoImages);
  int32_t FindIndex(int32_t id) const;
  void RebuildIndex();
  void Update();
  void SortForDraw();
  void DrawAttached(const std::map<int32_t, int32_t>& carried, int32_t key, double x, double y,
                    double zoom, int32_t value, bool draw);
  int32_t FindIdAt(int32_t x, int32_t y, int32_t mode);
  // The picture with the ID, or null.
  Game_Picture* Find(int32_t id);

  // Range operations (picture_list_show.cpp). The range is inclusive.
  void Show(int32_t fromId, int32_t toId, const PictureShowRequest& request, bool sized);
  void ShowCorners(int32_t fromId, int32_t toId, const PictureShowRequest& request);
  void ShowText(int32_t fromId, int32_t toId, const PictureShowRequest& request);
  void ApplyEffect(int32_t fromId, int32_t toId, int32_t kind, int32_t value1, int32_t value2,
                   int32_t value3, int32_t frames, int32_t delay);
  void CopyRange(int32_t fromId, int32_t toId, int32_t sourceId, bool erase);

  // The pictures' part of a save with the screen-mask log that follows it, read or
  // written by one routine; reload rebuilds the images and replays the log.
  bool Sync(SaveSync& s, ScreenMaskState& mask, bool reload);
  bool ReadFromSave(bool reload);
  void WriteToSave() const;

 private:
  // Reading: the list sized to the count read, bounded by the bytes left.
  bool SizeForRead(SaveSync& s, int16_t& count);
  // Reading: erased pictures dropped, the list sorted and indexed again.
  void TidyAfterRead(bool reload);
  enum class ShowKind { kImage, kSized, kCorners, kText };
  void ShowRange(int32_t fromId, int32_t toId, const PictureShowRequest& request, ShowKind kind);
};

// The band of a picture ID (0..6).
int PictureBandOfId(int32_t id);
// The IDs a draw group draws, in their order.
std::vector<int32_t> PictureIdsOfGroup(const Game_PictureList& list, int32_t group);
// Whether a is drawn before b: lower priority first, then lower ID.
bool ComparePictureDrawOrder(const Game_Picture& a, const Game_Picture& b);
// Ends the drawing of a group: a picture may have left masking on.
void EndPictureGroupDraw();
// The source of the live picture with the ID (a text picture's text), or "<<NotFound>>":
// what the text code "\pic[" inserts (ExpandTextCodes takes it as its picture reader).
std::string GetPictureFileName(int32_t id);

extern Game_PictureList GamePictures;
// The pictures' section of a save body: the picture count (i16), the pictures, then the
// screen-mask log. The writers advance the save buffer alike in its measuring and writing
// passes.
void WriteLivePicturesToSave();
// The section of an empty list with an empty log (a new save's snapshot).
void WriteEmptyPicturesToSave();
// Reads a section at the save buffer's position; damage sets the buffer's overrun flag.
// intoLive replaces the live pictures; otherwise the section is only walked (a snapshot
// keeps it as bytes).
void ReadPicturesFromSave(bool intoLive);
extern std::vector<int32_t> PictureDrawOrder;  // picture IDs, meaningful while priorities are used
extern bool PicturePriorityUsed;
extern bool PictureDrawOrderDirty;
