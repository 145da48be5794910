/*
 * Writes the same records to a DataFileWriter in the layout the readers expect, and answers false
 * when a record cannot be stored. That happens for a name with a zero byte or past its limit, or a
 * count beyond its stored field. A false answer can come after part of the record is already
 * written, so the output is then incomplete. Pages and map events are framed by start and end
 * bytes that the readers skip. Lists are written as they are held, so a page's count includes its
 * end command.
 */
#include "gamedata/record_writers.h"

#include <algorithm>

#include "gamedata/record_readers.h"

static bool NameFits(const std::string& name, size_t limit) {
  // The terminator counts against the limit: with a limit of 512, a 511-byte name fits and a
  // 512-byte name does not.
  return name.find('\0') == std::string::npos && name.size() + 1 <= limit;
}

bool WriteMapHeader(DataFileWriter& w, const MapHeader& h) {
  if (!NameFits(h.name, kNameLimit)) return false;
  w.WriteText(h.name);
  w.WriteInt32(h.tilesetNumber);
  w.WriteInt32(h.width);
  w.WriteInt32(h.height);
  w.WriteInt32(h.extra);
  return true;
}

bool WriteEventPageGraphic(DataFileWriter& w, const EventPage& p) {
  if (!NameFits(p.graphicName, kNameLimit)) return false;
  w.WriteInt32(p.graphicNumber);
  w.WriteText(p.graphicName);
  w.WriteByte(p.facing);
  w.WriteByte(p.pattern);
  w.WriteByte(p.opacity);
  w.WriteByte(p.blend);
  return true;
}

bool WriteMoveCommand(DataFileWriter& w, const MoveCommand& c) {
  // The counts are single bytes, so at most 255 arguments. The stored text length adds the
  // terminator, so the text may be at most 254 bytes.
  if (c.intArgs.size() > 255 || c.text.size() > 254 || c.text.find('\0') != std::string::npos)
    return false;
  w.WriteByte(c.code);
  w.WriteByte(static_cast<uint8_t>(c.intArgs.size()));
  w.WriteBytes(c.intArgs.data(), 4 * c.intArgs.size());
  w.WriteByte(static_cast<uint8_t>(c.text.size() + 1));
  w.WriteBytes(c.text.data(), c.text.size());
  w.WriteByte(0);
  return true;
}

bool WriteMoveRoute(DataFileWriter& w, const MoveRoute& r) {
  if (r.commands.size() > static_cast<size_t>(kMaxRouteCommands)) return false;
  const auto& o = r.options;
  // This is the inverse of the reader's order: option 0 goes to stored byte 3, and options 1 to 3
  // go to bytes 0 to 2.
  uint8_t stored[6] = {o[1], o[2], o[3], o[0], o[4], o[5]};
  w.WriteBytes(stored, 6);
  w.WriteInt32(static_cast<int32_t>(r.commands.size()));
  for (const auto& c : r.commands)
    if (!WriteMoveCommand(w, c)) return false;
  return true;
}

bool WriteEventCommand(DataFileWriter& w, const EventCommand& c, int revision) {
  // The counts are written as signed bytes, so 127 is the most. A command carries at most one
  // route, matching the reader's single route flag.
  if (c.args.size() > 127 || c.strings.size() > 127 || c.route.size() > 1) return false;
  w.WriteInt8(static_cast<int8_t>(c.args.size()));
  w.WriteBytes(c.args.data(), 4 * c.args.size());
  w.WriteByte(c.indent);
  w.WriteInt8(static_cast<int8_t>(c.strings.size()));
  for (const auto& s : c.strings) {
    if (s.find('\0') != std::string::npos) return false;
    w.WriteText(s);
  }
  w.WriteInt8(c.route.empty() ? 0 : 1);
  if (!c.route.empty() && !WriteMoveRoute(w, c.route[0])) return false;
  // Revision 1 adds the extra-byte block after the route, which matches MinStoredEventCommandBytes
  // on the reading side.
  if (revision >= 1) {
    if (c.extraBytes.size() > 255) return false;
    w.WriteByte(static_cast<uint8_t>(c.extraBytes.size()));
    w.WriteBytes(c.extraBytes.data(), c.extraBytes.size());
  }
  return true;
}

// These are the framing bytes that ReadEventPage and ReadMapEvent read without checking.
static constexpr uint8_t kPageStart = 0x79, kPageEnd = 0x7A;
static constexpr uint8_t kEventStart = 0x6F, kEventEnd = 0x70;

bool WriteEventPage(DataFileWriter& w, const EventPage& p, int revision) {
  w.WriteByte(kPageStart);
  if (!WriteEventPageGraphic(w, p)) return false;
  w.WriteByte(p.trigger);
  w.WriteBytes(p.conditionOps.data(), 4);
  w.WriteBytes(p.conditionLeft.data(), 16);
  w.WriteBytes(p.conditionRight.data(), 16);
  if (!WriteMoveRoute(w, p.route)) return false;
  // The stored count is the number of commands held, the end command included.
  w.WriteInt32(static_cast<int32_t>(p.commands.size()));
  for (const auto& c : p.commands)
    if (!WriteEventCommand(w, c, revision)) return false;
  // The settings count takes four bytes, unlike the one-byte command counts.
  w.WriteInt32(static_cast<int32_t>(p.extraSettings.size()));
  w.WriteBytes(p.extraSettings.data(), p.extraSettings.size());
  w.WriteByte(kPageEnd);
  return true;
}

bool WriteMapEvent(DataFileWriter& w, const MapEventData& e, int revision) {
  if (!NameFits(e.name, kNameLimit)) return false;
  w.WriteByte(kEventStart);
  // This fills the field that ReadMapEventHeader reads and drops.
  w.WriteInt32(0);
  w.WriteInt32(e.id);
  w.WriteText(e.name);
  w.WriteInt32(e.x);
  w.WriteInt32(e.y);
  // The page count written is the number of pages held.
  w.WriteInt32(static_cast<int32_t>(e.pages.size()));
  // The extra bytes come before the pages, in the order ReadMapEventHeader reads them.
  w.WriteInt32(static_cast<int32_t>(e.extraBytes.size()));
  w.WriteBytes(e.extraBytes.data(), e.extraBytes.size());
  for (const auto& p : e.pages)
    if (!WriteEventPage(w, p, revision)) return false;
  w.WriteByte(kEventEnd);
  return true;
}

bool WriteTileset(DataFileWriter& w, const Tileset& t) {
  if (!NameFits(t.name, kTilesetNameLimit)) return false;
  w.WriteText(t.name);
  for (const auto& n : t.imageNames) {
    if (!NameFits(n, kTilesetNameLimit)) return false;
    w.WriteText(n);
  }
  // This is the check byte that ReadTileset tests; the second 0xFF fills the byte it skips after
  // the tags.
  w.WriteByte(0xFF);
  w.WriteInt32(static_cast<int32_t>(t.chipTags.size()));
  w.WriteBytes(t.chipTags.data(), t.chipTags.size());
  w.WriteByte(0xFF);
  w.WriteInt32(static_cast<int32_t>(t.chipAttributes.size()));
  // Attributes are always written four bytes each, the version-2 layout of the reader.
  w.WriteBytes(t.chipAttributes.data(), 4 * t.chipAttributes.size());
  return true;
}

static bool WriteTextList(DataFileWriter& w, const StringList& list) {
  w.WriteInt32(static_cast<int32_t>(list.size()));
  for (const auto& s : list) {
    if (s.find('\0') != std::string::npos) return false;
    w.WriteText(s);
  }
  return true;
}

static bool NoZero(const std::string& s) { return s.find('\0') == std::string::npos; }

bool WriteCommonEvent(DataFileWriter& w, const CommonEvent& e, int revision) {
  // The four free texts are checked before anything is written; self-variable names are checked
  // one by one further down.
  if (!NoZero(e.name) || !NoZero(e.note) || !NoZero(e.extraText) || !NoZero(e.memo)) return false;
  w.WriteInt32(e.id);
  w.WriteText(e.name);
  w.WriteByte(e.trigger);
  w.WriteInt32(e.conditionVariable);
  w.WriteInt32(e.conditionValue);
  w.WriteBytes(e.reservedBytes.data(), 2);
  // The count is the list as held; ReadCommonEvent adds an end command only when it reads an empty
  // list.
  w.WriteInt32(static_cast<int32_t>(e.commands.size()));
  for (const auto& c : e.commands)
    if (!WriteEventCommand(w, c, revision)) return false;
  w.WriteInt32(static_cast<int32_t>(e.extraBytes.size()));
  w.WriteBytes(e.extraBytes.data(), e.extraBytes.size());
  w.WriteText(e.note);
  if (!WriteTextList(w, e.argumentNames)) return false;
  w.WriteInt32(static_cast<int32_t>(e.argumentKinds.size()));
  w.WriteBytes(e.argumentKinds.data(), e.argumentKinds.size());
  w.WriteInt32(static_cast<int32_t>(e.choiceTexts.size()));
  for (const auto& list : e.choiceTexts)
    if (!WriteTextList(w, list)) return false;
  w.WriteInt32(static_cast<int32_t>(e.choiceValues.size()));
  // Choice values are raw four-byte numbers and need no zero-byte check.
  for (const auto& list : e.choiceValues) {
    w.WriteInt32(static_cast<int32_t>(list.size()));
    w.WriteBytes(list.data(), 4 * list.size());
  }
  w.WriteInt32(static_cast<int32_t>(e.argumentDefaults.size()));
  w.WriteBytes(e.argumentDefaults.data(), 4 * e.argumentDefaults.size());
  // These are written without a count, matching the reader, which fills each slot that is already
  // there.
  for (const auto& s : e.selfVariableNames) {
    if (!NoZero(s)) return false;
    w.WriteText(s);
  }
  w.WriteInt32(e.extraInt);
  w.WriteText(e.extraText);
  w.WriteInt32(e.returnVariable);
  w.WriteText(e.memo);
  return true;
}
