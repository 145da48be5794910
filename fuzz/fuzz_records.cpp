// The record readers one after another over the same bytes, with the flags taken
// from the first byte.
#include "fuzz_common.h"
#include "gamedata/data_file.h"
#include "gamedata/record_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> bytes = FuzzBytes(data + 1, size - 1);
  CommandFormatRevision = data[0] & 1;
  TilesetFileVersion = (data[0] >> 1) & 7;
  DataTextIsUtf8 = 1;
  DataFileBuffer.Attach(bytes);
  switch ((data[0] >> 4) % 5) {
    case 0: { MapEventData e(0); ReadMapEvent(e); break; }
    case 1: { EventCommand c; ReadEventCommand(c); break; }
    case 2: { Tileset t; ReadTileset(t); break; }
    case 3: { CommonEvent e; ReadCommonEvent(e); break; }
    default: { MoveRoute r; ReadMoveRoute(r); break; }
  }
  DataFileBuffer.Detach();
  return 0;
}
