/*
 * Reads map headers, event pages, move routes, event commands, tile sets and common events field
 * by field from DataFileBuffer. Each reader chains its reads and stops at the first failure.
 * Stored counts are checked against the bytes left using minimal stored sizes before lists are
 * sized. The map event reader calls down through ReadEventPage, ReadEventCommand, ReadMoveRoute
 * and ReadMoveCommand. The tile-set reader widens older file versions to the current layout and
 * reports a bad check byte through ShowSystemMessageBox, whose default does nothing.
 */
#include "gamedata/record_readers.h"
#include "foundation/game_state_reset.h"

#include <algorithm>

#include "gamedata/data_file.h"
#include "messages/message_table.h"

static void RecordMessageBox(const std::string&, const std::string&) {}
SystemMessageBoxFn ShowSystemMessageBox = &RecordMessageBox;

// The smallest command is an argument count, indent, string count and route flag, one byte each (4
// bytes); revision 1 adds the extra-byte count, which makes 5.
size_t MinStoredEventCommandBytes() { return CommandFormatRevision >= 1 ? 5 : 4; }

bool ReadMapHeader(MapHeader& header) {
  return DataReadText(header.name, kNameLimit) && DataReadInt32(header.tilesetNumber) &&
         DataReadInt32(header.width) && DataReadInt32(header.height) &&
         DataReadInt32(header.extra);
}

bool ReadEventPageGraphic(EventPage& page) {
  return DataReadInt32(page.graphicNumber) && DataReadText(page.graphicName, kNameLimit) &&
         DataReadByte(page.facing) && DataReadByte(page.pattern) &&
         DataReadByte(page.opacity) && DataReadByte(page.blend);
}

// --- Move routes --------------------------------------------------------------------

bool ReadMoveCommand(MoveCommand& command) {
  if (!DataReadBytes(&command.code, 1)) return false;
  // Both counts are single bytes: the sizes are bounded by the layout itself.
  uint8_t n = 0;
  if (!DataReadBytes(&n, 1)) return false;
  // Integer arguments are read raw, four bytes each: n = 3 reads 12 bytes.
  command.intArgs.resize(n);
  if (n && !DataReadBytes(command.intArgs.data(), 4u * n)) return false;
  uint8_t c = 0;
  if (!DataReadBytes(&c, 1)) return false;
  // The stored text includes its terminator. Only the part before the first zero byte is kept, and
  // text with no zero byte is kept whole.
  std::string bytes(c, '\0');
  if (c && !DataReadBytes(bytes.data(), c)) return false;
  size_t z = bytes.find('\0');
  command.text = z == std::string::npos ? bytes : bytes.substr(0, z);
  return true;
}

bool ReadMoveRoute(MoveRoute& route) {
  uint8_t o[6];
  if (!DataReadBytes(o, 6)) return false;
  // The stored order is rearranged: stored byte 3 becomes option 0, and stored bytes 0 to 2 become
  // options 1 to 3. WriteMoveRoute applies the inverse.
  route.options = {o[3], o[0], o[1], o[2], o[4], o[5]};
  int32_t n = 0;
  if (!DataReadBytes(&n, 4)) return false;
  if (n > kMaxRouteCommands) return false;  // refused; the caller treats it as damage
  // A count the bytes left cannot hold is damage at once.
  if (n < 0 || static_cast<uint64_t>(n) > DataFileBuffer.Remaining() / kMinStoredMoveCommandBytes)
    return DataFileBuffer.Fail();
  // This is reached only when the count has passed the byte check: with 30 bytes left, 10 commands
  // pass and 11 fail.
  route.commands.assign(static_cast<size_t>(n), MoveCommand{});
  for (auto& c : route.commands)
    if (!ReadMoveCommand(c)) return false;
  return true;
}

// --- Event commands, pages, map events ----------------------------------------------
bool ReadEventCommand(EventCommand& command) {
  int n = 0;
  // The argument count is a one-byte count, bounded at four bytes per argument against the bytes
  // left.
  if (!DataReadCount8(n, 4)) return false;
  command.args.resize(static_cast<size_t>(n));
  if (n && !DataReadBytes(command.args.data(), 4u * n)) return false;
  // Every command has a code: one stored without arguments reads as code 0.
  if (command.args.empty()) command.args.push_back(0);
  if (!DataReadByte(command.indent)) return false;
  int s = 0;
  if (!DataReadCount8(s, 4)) return false;
  command.strings.resize(static_cast<size_t>(s));
  for (auto& text : command.strings)
    if (!DataReadText(text)) return false;
  int8_t r = 0;
  if (!DataReadInt8(r)) return false;
  if (r >= 1) {
    // A flag of 1 or more sizes the list to exactly one route and reuses an existing first route
    // object. A flag of 0 or below leaves the command's route list as it was.
    if (command.route.empty()) command.route.emplace_back();
    command.route.resize(1);
    // A refused route (too many commands) leaves the rest of the record unreadable.
    if (!ReadMoveRoute(command.route[0])) return DataFileBuffer.Fail();
  }
  if (CommandFormatRevision >= 1) {
    int x = 0;
    if (!DataReadCountU8(x, 1)) return false;
    command.extraBytes.resize(static_cast<size_t>(x));
    if (x && !DataReadBytes(command.extraBytes.data(), static_cast<size_t>(x))) return false;
  }
  return true;
}

bool ReadEventPage(EventPage& page) {
  uint8_t unused = 0;
  // The leading byte is the page marker that WriteEventPage puts there; it is read but not
  // checked.
  if (!DataReadByte(unused) || !ReadEventPageGraphic(page) || !DataReadByte(page.trigger))
    return false;
  if (!DataReadBytes(page.conditionOps.data(), 4) ||
      !DataReadBytes(page.conditionLeft.data(), 16) ||
      !DataReadBytes(page.conditionRight.data(), 16))
    return false;
  // As with a command's route, a route refusal here is turned into damage.
  if (!ReadMoveRoute(page.route)) return DataFileBuffer.Fail();
  int32_t count = 0;
  if (!DataReadCount(count, MinStoredEventCommandBytes())) return false;
  // commandCount keeps the stored count, while commands may hold one more: a stored 0 leaves
  // commandCount 0 and one command in the list.
  page.commandCount = count;
  page.commands.clear();
  // The extra slot is reserved for the end command that is added when the list is empty.
  page.commands.reserve(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i < count; ++i) {
    page.commands.emplace_back();
    if (!ReadEventCommand(page.commands.back())) return false;
  }
  // A list ends with the end command; a page stored without commands gets one.
  if (page.commands.empty()) page.commands.emplace_back();
  if (page.commands.back().args.empty()) page.commands.back().args.resize(1);
  // The last command, whether stored or added, has its code overwritten: on a page of 3 commands,
  // the third command's code becomes kEndOfListCode.
  page.commands.back().args[0] = kEndOfListCode;
  int32_t k = 0;
  if (!DataReadCount(k, 1)) return false;
  // The list only grows. An older, longer list keeps its tail beyond k, but only k bytes are read.
  if (page.extraSettings.size() < static_cast<size_t>(k)) page.extraSettings.resize(k);
  if (k && !DataReadBytes(page.extraSettings.data(), static_cast<size_t>(k))) return false;
  // This is the trailing page marker, read and not checked.
  return DataReadByte(unused);
}

bool ReadMapEventHeader(MapEventData& event) {
  int32_t unused = 0;
  if (!DataReadInt32(unused) || !DataReadInt32(event.id) || !DataReadText(event.name, kNameLimit))
    return false;
  if (!DataReadInt32(event.x) || !DataReadInt32(event.y) || !DataReadInt32(event.pageCount))
    return false;
  int32_t k = 0;
  if (!DataReadCount(k, 1)) return false;
  // As with page settings, the list only grows and only k bytes are read.
  if (event.extraBytes.size() < static_cast<size_t>(k)) event.extraBytes.resize(k);
  return k == 0 || DataReadBytes(event.extraBytes.data(), static_cast<size_t>(k));
}

// Smallest stored page: bytes, graphic, trigger, conditions, route, counts.
static constexpr size_t kMinStoredPageBytes = 1 + 4 + 4 + 4 + 1 + 4 + 16 + 16 + 10 + 4 + 4 + 1;

bool ReadMapEvent(MapEventData& event) {
  uint8_t unused = 0;
  if (!DataReadByte(unused) || !ReadMapEventHeader(event)) return false;
  // A page count that cannot fit in the bytes left at the minimal page size is damage. A count of
  // zero or below skips the page loop.
  if (event.pageCount > 0 && !DataCountFits(event.pageCount, kMinStoredPageBytes))
    return DataFileBuffer.Fail();
  // At least one page entry is always kept. Later pages are added only when missing, so existing
  // entries are read over.
  if (event.pages.empty()) event.pages.emplace_back();
  for (int32_t i = 0; i < event.pageCount; ++i) {
    if (i > 0 && event.pages.size() <= static_cast<size_t>(i)) event.pages.emplace_back();
    if (!ReadEventPage(event.pages[static_cast<size_t>(i)])) return false;
  }
  // This is the trailing event marker, read and not checked.
  return DataReadByte(unused);
}

// --- Tile sets ----------------------------------------------------------------------
static void InsertZeros(Tileset& t, size_t at, size_t count) {
  // Lists shorter than the insertion point are padded with zeros first.
  if (t.chipTags.size() < at) t.chipTags.resize(at, 0);
  if (t.chipAttributes.size() < at) t.chipAttributes.resize(at, 0);
  // With 10 tags, inserting 8 at position 8 gives 18 entries, with the new zeros at indexes 8 to
  // 15.
  t.chipTags.insert(t.chipTags.begin() + static_cast<std::ptrdiff_t>(at), count, 0);
  t.chipAttributes.insert(t.chipAttributes.begin() + static_cast<std::ptrdiff_t>(at), count, 0);
}

bool ReadTileset(Tileset& t, int64_t* unstoredLeft) {
  if (!DataReadText(t.name, kTilesetNameLimit)) return false;
  for (int i = 0; i < 8; ++i)
    if (!DataReadText(t.imageNames[i], kTilesetNameLimit)) return false;
  // Image names 8 to 15 are stored from version 3 and names 16 to 31 from version 4. Older files
  // leave them empty, and their chip lists are shifted to match below.
  for (int i = 8; i < 16; ++i) {
    if (TilesetFileVersion >= 3) {
      if (!DataReadText(t.imageNames[i], kTilesetNameLimit)) return false;
    } else {
      t.imageNames[i].clear();
    }
  }
  for (int i = 16; i < 32; ++i) {
    if (TilesetFileVersion >= 4) {
      if (!DataReadText(t.imageNames[i], kTilesetNameLimit)) return false;
    } else {
      t.imageNames[i].clear();
    }
  }
  uint8_t check = 0;
  if (!DataReadByte(check)) return false;
  // A wrong check byte is reported, but reading carries on.
  if (check != 0xFF)
    ShowSystemMessageBox("", GetMessageText(L"タイルセットのロードに失敗しました、ファイル破損の可能性があります"));
  int32_t tags = 0;
  if (!DataReadCount(tags, 1)) return false;
  t.chipTags.resize(static_cast<size_t>(tags));
  if (tags && !DataReadBytes(t.chipTags.data(), static_cast<size_t>(tags))) return false;
  uint8_t unused = 0;
  if (!DataReadByte(unused)) return false;
  int32_t a = 0;
  // Bytes per stored attribute: 4 from version 2, 1 in version 1, and none in version 0.
  size_t per = TilesetFileVersion >= 2 ? 4 : TilesetFileVersion == 1 ? 1 : 0;
  if (!DataReadInt32(a)) return false;
  // Version 0 stores no attribute values: bound the count by a sane maximum instead.
  if (a < 0 || (per ? !DataCountFits(a, per) : a > 1 << 20)) return DataFileBuffer.Fail();
  // Version-0 counts draw on the shared allowance: with 100 left, a count of 60 leaves 40, and a
  // following count of 50 is damage.
  if (!per && unstoredLeft) {
    if (a > *unstoredLeft) return DataFileBuffer.Fail();
    *unstoredLeft -= a;
  }
  // Version-0 attributes stay zero, and version-1 bytes are widened to 32 bits.
  t.chipAttributes.assign(static_cast<size_t>(a), 0);
  for (auto& v : t.chipAttributes) {
    if (per == 4) {
      if (!DataReadInt32(v)) return false;
    } else if (per == 1) {
      uint8_t b = 0;
      if (!DataReadByte(b)) return false;
      v = b;
    }
  }
  if (TilesetFileVersion < 3) {
    // Zeros are inserted before the bit test, so only stored attributes with 0x10 or 0x100 set
    // also gain 0x200.
    InsertZeros(t, 8, 8);
    for (auto& v : t.chipAttributes)
      if (v & (0x10 | 0x100)) v |= 0x200;
  }
  // A version-2 file goes through both insertions, 8 zeros at 8 and then 16 at 16, which adds 24
  // zeros in all.
  if (TilesetFileVersion < 4) InsertZeros(t, 16, 16);
  return true;
}

// --- Common events ------------------------------------------------------------------
static bool ReadTextList(StringList& list, size_t fixedCount = SIZE_MAX) {
  int32_t n = 0;
  if (!DataReadCount(n, 4)) return false;
  // fixedCount is ignored; the stored count alone sets the list's size.
  list.resize(static_cast<size_t>(n));
  for (auto& s : list)
    if (!DataReadText(s)) return false;
  (void)fixedCount;
  return true;
}

static bool ReadByteList(ByteList& list) {
  int32_t n = 0;
  if (!DataReadCount(n, 1)) return false;
  list.resize(static_cast<size_t>(n));
  // An empty list skips the data read.
  return n == 0 || DataReadBytes(list.data(), static_cast<size_t>(n));
}

static bool ReadIntList(IntList& list) {
  int32_t n = 0;
  if (!DataReadCount(n, 4)) return false;
  list.resize(static_cast<size_t>(n));
  return n == 0 || DataReadBytes(list.data(), 4u * static_cast<size_t>(n));
}

bool ReadCommonEvent(CommonEvent& e) {
  if (!DataReadInt32(e.id) || !DataReadText(e.name) || !DataReadByte(e.trigger) ||
      !DataReadInt32(e.conditionVariable) || !DataReadInt32(e.conditionValue) ||
      !DataReadBytes(e.reservedBytes.data(), 2))
    return false;
  int32_t count = 0;
  if (!DataReadCount(count, MinStoredEventCommandBytes())) return false;
  // The reset left a default command in front of any old ones: start from empty.
  e.commands.clear();
  // One extra slot is reserved for an end command when the stored list is empty.
  e.commands.reserve(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i < count; ++i) {
    e.commands.emplace_back();
    if (!ReadEventCommand(e.commands.back())) return false;
  }
  // Unlike a page, a non-empty list keeps its stored last code; only an empty list gets an end
  // command.
  if (e.commands.empty()) {
    e.commands.emplace_back();
    e.commands.back().args[0] = kEndOfListCode;
  }
  if (!ReadByteList(e.extraBytes) || !DataReadText(e.note) || !ReadTextList(e.argumentNames) ||
      !ReadByteList(e.argumentKinds))
    return false;
  int32_t tables = 0;
  if (!DataReadCount(tables, 4)) return false;
  e.choiceTexts.resize(static_cast<size_t>(tables));
  for (auto& list : e.choiceTexts)
    if (!ReadTextList(list)) return false;
  // The same count variable is reused for the second table list.
  if (!DataReadCount(tables, 4)) return false;
  e.choiceValues.resize(static_cast<size_t>(tables));
  for (auto& list : e.choiceValues)
    if (!ReadIntList(list)) return false;
  if (!ReadIntList(e.argumentDefaults)) return false;
  // There is no stored count: one text is read for each slot that selfVariableNames already holds.
  for (auto& s : e.selfVariableNames)
    if (!DataReadText(s)) return false;
  return DataReadInt32(e.extraInt) && DataReadText(e.extraText) &&
         DataReadInt32(e.returnVariable) && DataReadText(e.memo);
}

namespace {
// The game-data reset puts the hook back to the default that does nothing.
const GameStateRegistrar kMessageBoxReset{"message box", [] {
  ShowSystemMessageBox = &RecordMessageBox;
}, game_state::Scope::kGameData};
}  // namespace
