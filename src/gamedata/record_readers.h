// Record readers over DataFileBuffer.
// Every reader answers false when the data is damaged: a read or a count that
// passes the bytes left, a negative count, an over-long name. DataFileBuffer is then
// marked damaged and the record keeps what was read so far.
#pragma once

#include "gamedata/records.h"

constexpr size_t kNameLimit = 512;         // map header, map event and page graphic names
constexpr size_t kTilesetNameLimit = 1024; // tile-set names and image names
constexpr int32_t kMaxRouteCommands = 65536;

bool ReadMapHeader(MapHeader& header);
bool ReadEventPageGraphic(EventPage& page);
bool ReadMoveCommand(MoveCommand& command);
bool ReadMoveRoute(MoveRoute& route);
bool ReadEventCommand(EventCommand& command);
bool ReadEventPage(EventPage& page);
bool ReadMapEventHeader(MapEventData& event);
bool ReadMapEvent(MapEventData& event);
// unstoredLeft: attribute values that version-0 tile sets (which store none, so only a
// count) may still claim over the whole file; each tile set takes its count from it.
bool ReadTileset(Tileset& tileset, int64_t* unstoredLeft = nullptr);
// The reader of one common event (CommonEvent.dat and ".common" files): the event
// has just been reset; its command list is emptied before it is filled.
bool ReadCommonEvent(CommonEvent& event);

// Smallest stored sizes, used to bound stored counts by the bytes left.
size_t MinStoredEventCommandBytes();
constexpr size_t kMinStoredMoveCommandBytes = 3;

// Hook for the message the tile-set reader shows without stopping (a tile set whose check
// byte is not 0xFF, a tile-set file that cannot be read). Default: nothing is shown; the
// player points it at ShowSystemMessage (UseSystemMessageBoxes).
using SystemMessageBoxFn = void (*)(const std::string& caption, const std::string& text);
extern SystemMessageBoxFn ShowSystemMessageBox;
