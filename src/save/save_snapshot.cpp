#include "save/save_snapshot.h"

#include "foundation/save_buffer.h"
#include "foundation/text_encoding.h"
#include "picture/picture_list.h"
#include "platform/heap_warmup.h"
#include "save/save_buffer_scope.h"
#include "save/save_file_format.h"
#include "save/save_parts.h"

namespace {

std::vector<uint8_t> CaptureSection(void (*writer)());

// Copies one kind of XY arrays, reusing the rows the snapshot already holds: saving a file
// again copies cells instead of making every row afresh.
template <typename Key>
void CopyXYArrays(const std::unordered_map<Key, XYArray>& from, std::unordered_map<Key, XYArray>& to) {
  std::erase_if(to, [&](const auto& entry) { return !from.contains(entry.first); });
  for (const auto& [key, array] : from) {
    XYArray& mine = to[key];
    mine.resize(array.size());
    for (size_t row = 0; row < array.size(); ++row) mine[row].assign(array[row].begin(), array[row].end());
  }
}

// The section of no pictures and an empty log; a count of 0 alone if it cannot be made.
std::vector<uint8_t> EmptyPictureSection() {
  std::vector<uint8_t> bytes = CaptureSection(WriteEmptyPicturesToSave);
  return bytes.empty() ? std::vector<uint8_t>{0, 0} : bytes;
}

// Walks the picture section at the buffer position; answers its bytes.
std::vector<uint8_t> TakePictureSection() {
  const size_t start = SaveBuffer.position;
  ReadPicturesFromSave(false);
  if (SaveBuffer.overrun || SaveBuffer.position > SaveBuffer.size) return {};
  return std::vector<uint8_t>(SaveBuffer.data + start, SaveBuffer.data + SaveBuffer.position);
}

// Writes the body; the screen-and-sound part and the pictures come as their writers give them.
template <typename WriteScreenSound, typename WritePictures>
struct BodyWriter {
  const XYArrayStore& xyArrays;
  const Game_Map& map;
  WriteScreenSound writeScreenSound;
  const Game_Variables& variables;
  const Game_Player& player;
  WritePictures writePictures;
  const Database& variableDatabase;

  bool XYArraysPart() { xyArrays.WriteToSave(); return true; }
  bool MapPart() { map.WriteState(); return true; }
  bool ScreenSoundPart() { writeScreenSound(); return true; }
  bool VariablesPart() { variables.WriteToSave(); return true; }
  bool PlayerPart() { player.WriteState(); return true; }
  bool PicturesPart() { writePictures(); return true; }
  bool VariableDatabasePart() { variableDatabase.WriteToSave(); return true; }  // byte 111, the type count, the types
  bool ReplayPart() { SaveBuffer.WriteUInt8(0); return true; }                  // no replay
};

template <typename WriteScreenSound, typename WritePictures>
void WriteBody(const XYArrayStore& xyArrays, const Game_Map& map, WriteScreenSound writeScreenSound,
               const Game_Variables& variables, const Game_Player& player, WritePictures writePictures,
               const Database& variableDatabase) {
  WalkSaveParts(BodyWriter<WriteScreenSound, WritePictures>{xyArrays, map, writeScreenSound, variables, player,
                                                            writePictures, variableDatabase});
}

}  // namespace

SaveSnapshot::SaveSnapshot() : pictureSection(EmptyPictureSection()) { Bind(); }

SaveSnapshot::SaveSnapshot(const SaveSnapshot& other)
    : map(other.map), screenSound(other.screenSound), variables(other.variables),
      player(other.player), pictureSection(other.pictureSection),
      variableDatabase(other.variableDatabase), xyArrays(other.xyArrays), replaySection(other.replaySection),
      hasData(other.hasData), fileTime(other.fileTime), checkStamp(other.checkStamp), image_(other.image_) {
  Bind();
}

SaveSnapshot& SaveSnapshot::operator=(const SaveSnapshot& other) {
  if (this == &other) return *this;
  map = other.map;
  screenSound = other.screenSound;
  variables = other.variables;
  player = other.player;
  pictureSection = other.pictureSection;
  variableDatabase = other.variableDatabase;
  xyArrays = other.xyArrays;
  replaySection = other.replaySection;
  hasData = other.hasData;
  fileTime = other.fileTime;
  checkStamp = other.checkStamp;
  image_ = other.image_;
  Bind();
  return *this;
}

void SaveSnapshot::ResetParts() {
  image_ = SaveImage{};
  map = Game_Map{};
  screenSound = ScreenSoundCopy{};
  variables = Game_Variables{};
  player = Game_Player{};
  pictureSection = EmptyPictureSection();
  variableDatabase = Database{};
  xyArrays = XYArrayStore{};
  replaySection.reset();
  Bind();
}

void SaveSnapshot::CopyFromLive() {
  image_ = SaveImage{};
  variables = LiveVariables;
  screenSound.CopyFromLive();
  map = GameMap;
  player = GamePlayer;
  pictureSection = CaptureLivePictureSection();
  variableDatabase = VariableDatabase;
  CopyXYArrays(LiveXYArrays.byNumber, xyArrays.byNumber);
  CopyXYArrays(LiveXYArrays.byName, xyArrays.byName);
  replaySection.reset();
  Bind();
}

void SaveSnapshot::TakeImage(SaveImage image) {
  image_ = std::move(image);
  replaySection.reset();  // the image's own section is read with the other parts
}

void SaveSnapshot::ReadPendingImage() {
  if (!image_) return;
  const SaveImage image = std::move(image_);
  image_ = SaveImage{};
  bool whole = false;
  {
    SaveBufferScope scope;
    // Read only: the buffer is never written through while a read is attached.
    SaveBuffer.Attach(const_cast<uint8_t*>(image.bytes.get()), image.size);
    SaveTextIsUtf8 = 1;
    uint8_t marker = 0;
    std::string title;
    int16_t version = 0;
    if (SaveBuffer.ReadUInt8(marker) && marker == kSaveImageMarker && ReadSaveHeader(title, version)) {
      Read();
      whole = !SaveBuffer.overrun && SaveBuffer.ReadUInt8(marker) && marker == kSaveImageMarker;
    }
  }
  // An image that does not read back whole leaves fresh parts, never half of them.
  if (!whole) ResetParts();
  Bind();
}

Replay SaveSnapshot::ReadReplay() const {
  Replay replay;
  if (!replaySection) return replay;
  SaveBufferScope scope;
  // Read only, as the pending image is; the section was found whole when it was taken.
  SaveBuffer.Attach(const_cast<uint8_t*>(replaySection->data()), replaySection->size());
  replay.Load();
  return replay;
}

void SaveSnapshot::Write() const {
  WriteBody(xyArrays, map, [this] { screenSound.Write(); }, variables, player,
            [this] { SaveBuffer.Write(pictureSection.data(), pictureSection.size()); }, variableDatabase);
}

void WriteLiveBody() {
  WriteBody(LiveXYArrays, GameMap, [] { WriteScreenSoundPart(LiveScreenSoundGroups()); }, LiveVariables, GamePlayer,
            WriteLivePicturesToSave, VariableDatabase);
}

namespace {

// Reads a body into a snapshot's parts; a part that does not read whole ends the walk, with
// the SaveBuffer's overrun flag set.
struct SnapshotReader {
  SaveSnapshot& snapshot;

  static bool Taken(bool whole) {
    if (!whole) SaveBuffer.overrun = true;
    return !SaveBuffer.overrun;
  }
  bool XYArraysPart() { return Taken(snapshot.xyArrays.ReadFromSave()); }
  // Every failure of the map's reader is damage, whether or not it ran past the end.
  bool MapPart() { return Taken(snapshot.map.ReadState(false)); }
  bool ScreenSoundPart() {
    ReadScreenSoundPart(snapshot.screenSound.Groups(), false);
    return Taken(true);
  }
  bool VariablesPart() {
    snapshot.variables.ReadFromSave(false);
    return Taken(true);
  }
  bool PlayerPart() {
    snapshot.player.ReadState();
    return Taken(true);
  }
  bool PicturesPart() {
    snapshot.pictureSection = TakePictureSection();
    return Taken(true);
  }
  bool VariableDatabasePart() { return Taken(snapshot.variableDatabase.ReadFromSave(false)); }
  // The section is checked to end within the data and kept as bytes; its entries are read
  // only by a replay load.
  bool ReplayPart() {
    const size_t start = SaveBuffer.position;
    if (!Taken(SkipReplaySection())) return false;
    const uint8_t* begin = SaveBuffer.data + start;
    const uint8_t* end = SaveBuffer.data + SaveBuffer.position;
    const bool noReplay = end - begin == 1 && *begin == 0;
    snapshot.replaySection = noReplay ? nullptr : std::make_shared<const std::vector<uint8_t>>(begin, end);
    return true;
  }
};

}  // namespace

void SaveSnapshot::Read() {
  // The parts take about as much memory as the body holds, in many small blocks: that memory
  // is put in place in one go first, instead of a fault for each fresh page the parts touch.
  PrepareThreadHeap(SaveBuffer.Remaining());
  image_ = SaveImage{};
  map = Game_Map{};
  WalkSaveParts(SnapshotReader{*this});
  Bind();
}

void WriteSaveHeader(const std::string& title) {
  SaveFormatVersion = kCurrentSaveFormatVersion;
  SaveBuffer.WriteInt16(static_cast<int16_t>(title.size() + 1));
  SaveBuffer.Write(title.c_str(), title.size() + 1);
  SaveBuffer.WriteInt16(static_cast<int16_t>(kCurrentSaveFormatVersion));
}

bool ReadSaveHeader(std::string& title, int16_t& version) {
  if (!SaveBuffer.ReadShortString(title)) return false;
  if (!SaveBuffer.ReadInt16(version)) return false;
  if (!SaveTextIsUtf8)
    title = CodePageToUtf8KeepingEscapes(title, LanguageTable[DataEncodingIndex].localeName);
  SaveFormatVersion = version;
  return true;
}

namespace {
// Runs a section writer twice, measuring then writing; empty when the two passes differ.
std::vector<uint8_t> CaptureSection(void (*writer)()) {
  SaveBufferScope scope;
  SaveBuffer.countOnly = true;
  writer();
  std::vector<uint8_t> bytes(SaveBuffer.position);
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  writer();
  if (SaveBuffer.overrun || SaveBuffer.position != bytes.size()) return {};
  return bytes;
}
}  // namespace

std::vector<uint8_t> CaptureLivePictureSection() {
  std::vector<uint8_t> bytes = CaptureSection(WriteLivePicturesToSave);
  return bytes.empty() ? EmptyPictureSection() : bytes;
}
