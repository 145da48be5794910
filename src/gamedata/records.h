// The in-memory records of the game data: event commands and their lists, movement
// routes, the pages of map events, map events, map headers, common events and tile
// sets. Every record owns its members by value; copies are deep, moves leave the
// source valid and empty. Wide copies of texts sit beside the UTF-8 ones; the
// readers fill only the UTF-8 members.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using IntList = std::vector<int32_t>;
using ByteList = std::vector<uint8_t>;
using StringList = std::vector<std::string>;
using WideStringList = std::vector<std::wstring>;
using IntTable = std::vector<IntList>;
using StringTable = std::vector<StringList>;
using WideStringTable = std::vector<WideStringList>;
using IntTableList = std::vector<IntTable>;

constexpr int kEndOfListCode = -1;  // args[0] of the last command of a list
constexpr int kEmptyCell = 100000;  // a map cell without a chip

struct MoveCommand {
  uint8_t code = 0;
  IntList intArgs;
  std::string text;  // at most 254 bytes, never a zero byte
  bool operator==(const MoveCommand&) const = default;
};
using MoveCommandList = std::vector<MoveCommand>;

struct MoveRoute {
  std::array<uint8_t, 6> options{};  // all 0 as a list element
  MoveCommandList commands;
  bool operator==(const MoveRoute&) const = default;
  // The route a page starts with: options 0, 3, 3, 3, 3, 2.
  static MoveRoute PageDefault();
};
using MoveRouteList = std::vector<MoveRoute>;

struct EventCommand {
  IntList args{0};  // args[0] is the command code
  uint8_t indent = 0;
  StringList strings;
  WideStringList wideStrings;
  MoveRouteList route;  // empty or one route
  IntList jumpTargets;  // written by the common-event speed-up pass
  IntList operands;     // written by the common-event speed-up pass
  ByteList extraBytes;  // stored after the command when CommandFormatRevision >= 1
  bool operator==(const EventCommand&) const = default;
};
using EventCommandList = std::vector<EventCommand>;

struct EventPage {
  int32_t graphicNumber = -1;
  std::string graphicName;
  std::wstring graphicNameW;
  uint8_t facing = 2;
  uint8_t pattern = 1;
  uint8_t opacity = 255;
  uint8_t blend = 0;
  uint8_t trigger = 0;
  std::array<uint8_t, 4> conditionOps{0x20, 0x20, 0x20, 0x20};
  std::array<int32_t, 4> conditionLeft{};
  std::array<int32_t, 4> conditionRight{};
  MoveRoute route = MoveRoute::PageDefault();
  int32_t commandCount = 0;
  EventCommandList commands{EventCommand{}};
  ByteList extraSettings{0, 0, 0};
  bool operator==(const EventPage&) const = default;
};
using EventPageList = std::vector<EventPage>;

struct MapEventData {
  int32_t id = 0;
  std::string name;
  std::wstring nameW;
  int32_t x = 0;
  int32_t y = 0;
  int32_t pageCount = 1;
  ByteList extraBytes;
  EventPageList pages{EventPage{}};

  MapEventData() = default;
  explicit MapEventData(int32_t eventId) : id(eventId) {}
  // Copies everything but the pages.
  void AssignHeader(const MapEventData& other);
  bool operator==(const MapEventData&) const = default;
};
using MapEventDataList = std::vector<MapEventData>;

struct MapHeader {
  std::string name;  // the message-table text of "なし"
  std::wstring nameW;
  int32_t tilesetNumber = 0;
  int32_t width = 20;
  int32_t height = 15;
  int32_t extra = 0;  // stored and copied
  MapHeader();
  bool operator==(const MapHeader&) const = default;
};

struct CommonEvent {
  int32_t id = 0;
  std::string name;
  std::wstring nameW;
  uint8_t trigger = 0x20;
  int32_t conditionVariable = 2000000;
  int32_t conditionValue = 0;
  std::array<uint8_t, 2> reservedBytes{};
  EventCommandList commands;
  ByteList extraBytes;  // one byte 0
  std::string note;
  std::wstring noteW;
  int32_t listTag = 0;
  StringList argumentNames;  // 11 entries
  WideStringList argumentNamesW;
  ByteList argumentKinds;  // 10 entries
  StringTable choiceTexts;  // 10 lists
  WideStringTable choiceTextsW;
  IntTable choiceValues;  // 10 lists
  IntList argumentDefaults;  // 5 values
  std::array<std::string, 100> selfVariableNames;
  std::array<std::wstring, 100> selfVariableNamesW;
  int32_t extraInt = 0;
  std::string extraText;
  std::wstring extraTextW;
  int32_t returnVariable = -1;
  std::string memo;
  std::wstring memoW;

  CommonEvent() { Reset(); }
  // Sets the defaults. The commands already there stay, behind one new default
  // command inserted at the front; wide copies are not touched.
  void Reset();
  bool operator==(const CommonEvent&) const = default;
};

struct CommonEventList {
  std::vector<CommonEvent> events;
  int32_t tag = 0;  // copied into listTag of every imported event
  std::array<int32_t, 3> words{};

  CommonEventList() : events(1) {}
  // Makes the list hold exactly count events and renumbers them 0 to count - 1.
  void SetCount(int count);
  size_t Size() const { return events.size(); }
  CommonEvent& operator[](size_t i) { return events.at(i); }
  const CommonEvent& operator[](size_t i) const { return events.at(i); }
  bool operator==(const CommonEventList&) const = default;
};

struct Tileset {
  std::string name;
  std::wstring nameW;
  std::array<std::string, 32> imageNames;
  std::array<std::wstring, 32> imageNamesW;
  ByteList chipTags;         // 0 to 31 by default
  IntList chipAttributes;    // 32 zeros by default
  Tileset();
  bool operator==(const Tileset&) const = default;
};

struct TilesetList {
  std::vector<Tileset> sets{Tileset{}};
  size_t Size() const { return sets.size(); }
  Tileset& operator[](size_t i) { return sets.at(i); }
  const Tileset& operator[](size_t i) const { return sets.at(i); }
  bool operator==(const TilesetList&) const = default;
};

extern CommonEventList GameCommonEvents;  // the game's common events
