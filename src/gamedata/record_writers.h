// Writers of every record, in the layouts the readers take (docs/data-format.md).
// A writer answers false when the record cannot be stored as it is (more than 127
// arguments or texts in a command, more than 255 extra bytes, a route command with
// more than 255 ints or a text over 254 bytes); nothing is cut silently.
#pragma once

#include "gamedata/data_file.h"
#include "gamedata/records.h"

bool WriteMapHeader(DataFileWriter& w, const MapHeader& header);
bool WriteEventPageGraphic(DataFileWriter& w, const EventPage& page);
bool WriteMoveCommand(DataFileWriter& w, const MoveCommand& command);
bool WriteMoveRoute(DataFileWriter& w, const MoveRoute& route);
// commandFormatRevision >= 1 writes the extra bytes after each command.
bool WriteEventCommand(DataFileWriter& w, const EventCommand& command, int commandFormatRevision);
bool WriteEventPage(DataFileWriter& w, const EventPage& page, int commandFormatRevision);
bool WriteMapEvent(DataFileWriter& w, const MapEventData& event, int commandFormatRevision);
// Writes the layout of tile-set file version 4.
bool WriteTileset(DataFileWriter& w, const Tileset& tileset);
bool WriteCommonEvent(DataFileWriter& w, const CommonEvent& event, int commandFormatRevision);
