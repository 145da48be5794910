// The game's basic settings from "Game.dat": four arrays (bytes, 16-bit numbers,
// texts and their wide twins) reached through named pointers bound into them.
// Every resize of an array must be followed by BindFields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/records.h"

struct BasicSettings {
  static constexpr size_t kByteCount = 38, kShortCount = 23, kTextCount = 14;
  // Smallest sizes the pointers need; BindFields pads shorter arrays to these.
  static constexpr size_t kMinBytes = 38, kMinShorts = 22, kMinTexts = 13;

  int32_t leadingInt = -1;
  ByteList bytes;
  std::vector<int16_t> shorts;
  StringList texts;
  WideStringList wideTexts;
  int32_t TextEncodingMode = -1;
  int32_t trailingInt = 0;

  // Every setting by its number; null where not bound (short 0, short 21, short 22
  // with fewer than 23 entries, text 13 with fewer than 14).
  std::array<int8_t*, kByteCount> byteFields{};
  std::array<int16_t*, kShortCount> shortFields{};
  std::array<std::string*, kTextCount> textFields{};
  std::array<std::wstring*, kTextCount> wideTextFields{};

  // Named settings.
  int8_t* TileSize = nullptr;              // byte 0
  int8_t* CharacterDirections = nullptr;   // byte 1
  int8_t* MoveDirections = nullptr;        // byte 2
  int8_t* AnimationPatterns = nullptr;     // byte 7
  int8_t* StepMode = nullptr;              // byte 8
  int8_t* HalfHeightCharacters = nullptr;  // byte 9
  int8_t* TileLayerLimit = nullptr;        // byte 36
  int16_t* GameDataVersion = nullptr;      // short 15
  int16_t* BasicScreenWidth = nullptr;     // short 16
  int16_t* BasicScreenHeight = nullptr;    // short 17
  std::string* GameTitle = nullptr;        // text 0
  std::string* TitlePlus = nullptr;        // text 8
  std::wstring* GameTitleW = nullptr;
  std::wstring* TitlePlusW = nullptr;

  BasicSettings() { SetDefaults(); }
  BasicSettings(const BasicSettings& other) { *this = other; }
  BasicSettings& operator=(const BasicSettings& other);

  void SetDefaults();
  // Pads the arrays to the sizes the pointers need (with the default values),
  // binds every pointer, keeps text 2 at exactly 12 bytes (12 wide characters),
  // and, for GameBasicSettings, copies the version number into the global
  // GameDataVersion.
  void BindFields();
  int Count() const { return static_cast<int>(texts.size()); }
  // The default value of byte i / short i (0 for entries without one).
  static int8_t DefaultByte(size_t i);
  static int16_t DefaultShort(size_t i);
};

extern BasicSettings GameBasicSettings;

// A record of the start-up routine. The sound-list counts are set from the system
// database by InitSoundListCounts (implemented with the databases).
struct RuntimeSettings {
  int32_t startMode = 0;
  std::array<std::string, 5> paths;
  int32_t bgmListCount = 0;
  int32_t bgsListCount = 0;
  int32_t seListCount = 0;
  std::array<int32_t, 3> soundListExtras{};
  IntList ints;
  ByteList flags;
  std::array<std::string, 3> names;
  std::array<std::string, 10> texts;

  void InitSoundListCounts();
  void CopyAssign(const RuntimeSettings& other) {
    if (this != &other) *this = other;
  }
};

extern RuntimeSettings GameRuntimeSettings;

// Reads "Game.dat" bytes into settings (arrays replaced, then BindFields). Sets
// DataTextIsUtf8 and DataEncodingIndex from the file. False when damaged.
bool ReadBasicSettings(const std::vector<uint8_t>& bytes, BasicSettings& settings);
std::vector<uint8_t> WriteBasicSettings(const BasicSettings& settings, bool textIsUtf8,
                                        int encodingIndex);
