/*
 * Holds the game's basic settings and reads and writes them as "Game.dat". A BasicSettings keeps
 * its values in four arrays and reaches them through pointers that BindFields points into those
 * arrays. So every path that replaces or resizes the arrays (copying, SetDefaults,
 * ReadBasicSettings) ends by rebinding. ReadBasicSettings parses into a temporary record through
 * the shared data-file reader and moves the arrays into the target only after everything has
 * parsed; WriteBasicSettings emits the same layout. For GameBasicSettings, binding and defaulting
 * also copy short 15 into the global GameDataVersion.
 */
#include "gamedata/basic_settings.h"
#include "foundation/game_state_reset.h"

#include <cstring>

#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/game_data_version.h"
#include "messages/message_table.h"

BasicSettings GameBasicSettings;
RuntimeSettings GameRuntimeSettings;

// Defaults by byte number. BindFields also pads a short byte array from this table, so byte 37's
// -1 is stored as 255 and reads back as -1 through its int8_t pointer.
static const int8_t kDefaultBytes[BasicSettings::kByteCount] = {
    32, 8, 8, 1, 60, 1, 0, 3, 0, 0,   // 0-9
    0, 6, 6, 0, 0, 4, 4, 1, 0, 1,     // 10-19
    0, 0, 1, 1, 1, 1, 1, 1, 1, 1,     // 20-29
    1, 1, 1, 1, 0, 1, 0, -1};         // 30-37
// Defaults by short number, with short 15 at 10000 and the screen at 640 by 480. SetDefaults
// applies only entries 1-20 and 22; entries 0 and 21 are used only when BindFields pads a short
// array.
static const int16_t kDefaultShorts[BasicSettings::kShortCount] = {
    0, 1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, 10000, 640, 480, 0, 0, 0, 0, 1000};

// Out-of-range numbers give 0 rather than reading past the tables.
int8_t BasicSettings::DefaultByte(size_t i) { return i < kByteCount ? kDefaultBytes[i] : 0; }
int16_t BasicSettings::DefaultShort(size_t i) { return i < kShortCount ? kDefaultShorts[i] : 0; }

// The copy constructor also comes here, with empty arrays and null pointers, so self-assignment is
// the only case skipped.
BasicSettings& BasicSettings::operator=(const BasicSettings& other) {
  if (this == &other) return *this;
  leadingInt = other.leadingInt;
  bytes = other.bytes;
  shorts = other.shorts;
  texts = other.texts;
  wideTexts = other.wideTexts;
  TextEncodingMode = other.TextEncodingMode;
  trailingInt = other.trailingInt;
  BindFields();  // the pointers must point into this record's own arrays
  return *this;
}

void BasicSettings::SetDefaults() {
  // A fresh record has empty arrays, while a bound one always has a 12-byte text 2. An unbound
  // record therefore first gets its arrays sized and its pointers bound, since the loops below
  // write through those pointers.
  if (texts.empty() || texts.size() < 3 || texts[2].empty()) {
    if (bytes.size() < kByteCount) bytes.resize(kByteCount);
    if (texts.size() < kTextCount) texts.resize(kTextCount);
    wideTexts.resize(texts.size());
    if (shorts.size() < kShortCount) shorts.resize(kShortCount);
    BindFields();
  }
  for (size_t i = 0; i < kByteCount; ++i) *byteFields[i] = kDefaultBytes[i];
  // Shorts 0 and 21 have no pointer, and short 22 is written only when the array has a 23rd entry.
  for (size_t i = 1; i <= 20; ++i) *shortFields[i] = kDefaultShorts[i];
  if (shortFields[22]) *shortFields[22] = kDefaultShorts[22];
  TextEncodingMode = -1;
  *GameTitle = GetMessageText(L"新規ゲーム名");
  // Text 2 is cleared here, but the next BindFields pads it back to 12 zero bytes.
  textFields[2]->clear();
  textFields[8]->clear();
  textFields[11]->clear();
  textFields[12]->clear();
  leadingInt = -1;
  trailingInt = 0;
  // Keeps the global version in step with the defaulted short 15 (10000), as BindFields does.
  if (this == &GameBasicSettings) ::GameDataVersion = static_cast<uint16_t>(*GameDataVersion);
}

void BasicSettings::BindFields() {
  // A short "Game.dat" leaves arrays the pointers cannot all point into: pad them
  // with the default values first.
  while (bytes.size() < kMinBytes) bytes.push_back(static_cast<uint8_t>(kDefaultBytes[bytes.size()]));
  while (shorts.size() < kMinShorts) shorts.push_back(kDefaultShorts[shorts.size()]);
  // Only the first 13 texts are required; text 13 gets a pointer only when the file brought it.
  if (texts.size() < kMinTexts) texts.resize(kMinTexts);
  if (wideTexts.size() < texts.size()) wideTexts.resize(texts.size());

  // kMinBytes equals kByteCount, so every byte has an element to point at after the padding above.
  for (size_t i = 0; i < kByteCount; ++i) byteFields[i] = reinterpret_cast<int8_t*>(&bytes[i]);
  // Cleared first so that a record whose arrays shrank does not keep pointers from an earlier
  // binding.
  shortFields.fill(nullptr);
  for (size_t i = 1; i <= 20; ++i) shortFields[i] = &shorts[i];
  // Shorts are padded only to 22 entries, so a 22-entry array leaves shortFields[22] null.
  if (shorts.size() > 22) shortFields[22] = &shorts[22];
  textFields.fill(nullptr);
  wideTextFields.fill(nullptr);
  for (size_t i = 0; i <= 12; ++i) {
    textFields[i] = &texts[i];
    wideTextFields[i] = &wideTexts[i];
  }
  if (texts.size() > 13) textFields[13] = &texts[13];
  if (wideTexts.size() > 13 && texts.size() > 13) wideTextFields[13] = &wideTexts[13];
  // Text 2 is forced to exactly 12 bytes, cut or padded with zeros; SetDefaults relies on this
  // non-empty text to tell a bound record.
  texts[2].resize(12, '\0');
  wideTexts[2].resize(12, L'\0');

  // The named pointers alias entries of the Fields arrays, so they must be set after those arrays
  // are filled.
  TileSize = byteFields[0];
  CharacterDirections = byteFields[1];
  MoveDirections = byteFields[2];
  AnimationPatterns = byteFields[7];
  StepMode = byteFields[8];
  HalfHeightCharacters = byteFields[9];
  TileLayerLimit = byteFields[36];
  GameDataVersion = shortFields[15];
  BasicScreenWidth = shortFields[16];
  BasicScreenHeight = shortFields[17];
  GameTitle = textFields[0];
  TitlePlus = textFields[8];
  GameTitleW = wideTextFields[0];
  TitlePlusW = wideTextFields[8];
  // The global version number follows the game's own settings only.
  if (this == &GameBasicSettings) ::GameDataVersion = static_cast<uint16_t>(*GameDataVersion);
}

// ---- "Game.dat" ----------------------------------------------------------------------
static const char kGameDatMagic[4] = {'F', 'X', 'G', 'M'};
static constexpr int32_t kGameDatVersion = 1;
static constexpr int32_t kMaxSettingEntries = 4096;

bool ReadBasicSettings(const std::vector<uint8_t>& file, BasicSettings& settings) {
  // Restores the shared read cursor on every return, so a read already in progress around this
  // call resumes where it was.
  DataFileStateGuard keepOuterReads;
  DataFileBuffer.Attach(file);
  char magic[4];
  int32_t version = 0;
  uint8_t utf8 = 0, encoding = 0;
  if (!DataReadBytes(magic, 4) || std::memcmp(magic, kGameDatMagic, 4) != 0) return false;
  if (!DataReadInt32(version) || version < 1 || version > kGameDatVersion) return false;
  if (!DataReadByte(utf8) || !DataReadByte(encoding)) return false;
  // An encoding index past the table or with an empty locale name is refused before any global is
  // changed.
  if (encoding >= 10 || LanguageTable[encoding].localeName[0] == '\0') return false;
  int savedUtf8 = DataTextIsUtf8;
  int savedEncoding = DataEncodingIndex;
  // The globals are set before the texts are read because DataReadText converts through
  // DataTextIsUtf8 and DataLocaleName. They are put back only on failure; on success they keep the
  // file's values.
  DataTextIsUtf8 = utf8 ? 1 : 0;
  DataEncodingIndex = encoding;
  // A separate record leaves settings untouched if any later read fails.
  BasicSettings s;
  int32_t n = 0;
  // Each count is checked against the bytes left (1, 2 or 4 per entry) and capped at 4096; a text
  // needs at least its 4-byte length.
  bool ok = DataReadInt32(s.leadingInt) && DataReadCount(n, 1) && n <= kMaxSettingEntries;
  if (ok) {
    s.bytes.resize(static_cast<size_t>(n));
    ok = n == 0 || DataReadBytes(s.bytes.data(), static_cast<size_t>(n));
  }
  ok = ok && DataReadCount(n, 2) && n <= kMaxSettingEntries;
  if (ok) {
    s.shorts.resize(static_cast<size_t>(n));
    // The 16-bit values are copied raw in host byte order, as WriteBasicSettings writes them.
    ok = n == 0 || DataReadBytes(s.shorts.data(), 2u * static_cast<size_t>(n));
  }
  ok = ok && DataReadCount(n, 4) && n <= kMaxSettingEntries;
  if (ok) {
    s.texts.assign(static_cast<size_t>(n), std::string());
    for (auto& t : s.texts)
      if (!(ok = DataReadText(t))) break;
  }
  ok = ok && DataReadInt32(s.TextEncodingMode) && DataReadInt32(s.trailingInt);
  if (!ok) {
    DataTextIsUtf8 = savedUtf8;
    DataEncodingIndex = savedEncoding;
    return false;
  }
  s.wideTexts.clear();
  // The wide twins come from the already converted UTF-8 texts, one per text.
  for (const auto& t : s.texts) s.wideTexts.emplace_back(Utf8ToWide(t.c_str()));
  settings.leadingInt = s.leadingInt;
  settings.bytes = std::move(s.bytes);
  settings.shorts = std::move(s.shorts);
  settings.texts = std::move(s.texts);
  settings.wideTexts = std::move(s.wideTexts);
  settings.TextEncodingMode = s.TextEncodingMode;
  settings.trailingInt = s.trailingInt;
  // Binding pads a short file's arrays with defaults and, for GameBasicSettings, updates the
  // global version.
  settings.BindFields();
  return true;
}

// Arrays are written at their current lengths. The encoding index is swapped into
// DataEncodingIndex so that WriteText converts through that locale, then restored.
std::vector<uint8_t> WriteBasicSettings(const BasicSettings& s, bool textIsUtf8, int encodingIndex) {
  DataFileWriter w(textIsUtf8);
  int savedEncoding = DataEncodingIndex;
  DataEncodingIndex = encodingIndex;
  w.WriteBytes(kGameDatMagic, 4);
  w.WriteInt32(kGameDatVersion);
  w.WriteByte(textIsUtf8 ? 1 : 0);
  w.WriteByte(static_cast<uint8_t>(encodingIndex));
  w.WriteInt32(s.leadingInt);
  w.WriteInt32(static_cast<int32_t>(s.bytes.size()));
  w.WriteBytes(s.bytes.data(), s.bytes.size());
  w.WriteInt32(static_cast<int32_t>(s.shorts.size()));
  // Shorts go out raw in host byte order, two bytes each.
  w.WriteBytes(s.shorts.data(), 2 * s.shorts.size());
  w.WriteInt32(static_cast<int32_t>(s.texts.size()));
  for (const auto& t : s.texts) w.WriteText(t);
  w.WriteInt32(s.TextEncodingMode);
  w.WriteInt32(s.trailingInt);
  DataEncodingIndex = savedEncoding;
  return std::move(w.Bytes());
}

namespace {
// On a game-data reset both records return to their defaults; assigning a default BasicSettings
// rebinds through operator=.
const GameStateRegistrar kBasicSettingsReset{"basic settings", [] {
  GameBasicSettings = BasicSettings();
  GameRuntimeSettings = RuntimeSettings();
}, game_state::Scope::kGameData};
}  // namespace
