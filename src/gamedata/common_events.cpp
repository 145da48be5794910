/*
 * Loads common events from "CommonEvent.dat", imports ".common" files into GameCommonEvents, and
 * writes both formats. The readers attach the bytes to the shared data-file cursor under a
 * DataFileStateGuard and parse every event into a separate list before touching the target. Both
 * readers set the globals DataTextIsUtf8 and CommandFormatRevision, which govern how
 * ReadCommonEvent reads; the writers pass the revision to WriteCommonEvent instead.
 */
#include "gamedata/common_events.h"

#include <algorithm>
#include <cstring>

#include "foundation/error_report.h"
#include "foundation/paths.h"
#include "gamedata/data_file.h"
#include "gamedata/record_readers.h"
#include "gamedata/record_writers.h"
#include "messages/message_table.h"

static const char kCommonDatMagic[4] = {'F', 'X', 'C', 'E'};
static constexpr int32_t kCommonDatVersion = 1;
// Smallest stored common event: fixed fields, empty texts and lists, 100 names.
static constexpr size_t kMinStoredCommonEventBytes = 4 + 4 + 1 + 4 + 4 + 2 + 4 + 4 + 4 + 4 + 4 +
                                                     4 + 4 + 4 + 100 * 4 + 4 + 4 + 4 + 4;

int LoadCommonFile(const std::string& fileName, int firstIndex, int) {
  std::string name;
  // A negative start index, or a name that the path rules refuse or leave empty, is answered with
  // -1 before any file is read.
  if (firstIndex < 0 || !NormalizeRelativePath(fileName, 0, name) || name.empty()) return -1;
  std::vector<uint8_t> file;
  if (!ReadGameDataFile(GameFolder + name, file, ReadKind::kBasicData)) return -1;
  DataFileStateGuard keepOuterReads;
  DataFileBuffer.Attach(file);
  int32_t code = 0, count = 0;
  // A ".common" file starts with its format code, with no magic or version, and that code also
  // decides how its texts are decoded.
  if (!DataReadInt32(code) || (code != kCommonFileCodePage && code != kCommonFileUtf8)) return -1;
  DataTextIsUtf8 = code == kCommonFileUtf8 ? 1 : 0;
  // Each event needs at least 467 bytes, so a file with 4,670 bytes left after the count admits at
  // most 10 events.
  if (!DataReadCount(count, kMinStoredCommonEventBytes)) return -1;
  // The last index must fit an int: firstIndex 0x7FFFFFF0 with 32 events is refused.
  if (static_cast<int64_t>(firstIndex) + count > 0x7FFFFFFF) return -1;
  int savedRevision = CommandFormatRevision;
  // Imported commands are always read as revision 0. The outer revision is restored before ok is
  // checked, so it comes back on both paths.
  CommandFormatRevision = 0;
  // Read into a copy first: a damaged file changes nothing in the list.
  std::vector<CommonEvent> imported(static_cast<size_t>(count));
  bool ok = true;
  for (auto& e : imported)
    if (!(ok = ReadCommonEvent(e))) break;
  CommandFormatRevision = savedRevision;
  if (!ok) return -1;
  CommonEventList& list = GameCommonEvents;
  // The list only grows. With 50 events, firstIndex 60 and 5 imported, it becomes 65 long, and
  // slots 50-59 hold whatever SetCount gives them.
  int wanted = std::max(static_cast<int>(list.Size()), firstIndex + count);
  list.SetCount(wanted);
  for (int i = 0; i < count; ++i) {
    CommonEvent& slot = list.events[static_cast<size_t>(firstIndex + i)];
    slot = std::move(imported[static_cast<size_t>(i)]);
    // Each imported slot takes the list's tag and its own index as id.
    slot.listTag = list.tag;
    slot.id = firstIndex + i;
  }
  return count;
}

bool ReadCommonEventData(const std::vector<uint8_t>& bytes, CommonEventList& list) {
  DataFileStateGuard keepOuterReads;
  DataFileBuffer.Attach(bytes);
  char magic[4];
  int32_t version = 0, revision = 0, count = 0;
  uint8_t utf8 = 0;
  if (!DataReadBytes(magic, 4) || std::memcmp(magic, kCommonDatMagic, 4) != 0) return false;
  if (!DataReadInt32(version) || version < 1 || version > kCommonDatVersion) return false;
  // A negative command revision is refused.
  if (!DataReadByte(utf8) || !DataReadInt32(revision) || revision < 0) return false;
  CommonEventList read;
  if (!DataReadInt32(read.tag) || !DataReadBytes(read.words.data(), 12)) return false;
  if (!DataReadCount(count, kMinStoredCommonEventBytes)) return false;
  // The globals change only after the header checks pass, and they are not restored afterwards.
  DataTextIsUtf8 = utf8 ? 1 : 0;
  CommandFormatRevision = revision;
  read.SetCount(count);
  for (auto& e : read.events) {
    // Each slot is reset before it is filled, so nothing left by SetCount survives into a read
    // event.
    e.Reset();
    if (!ReadCommonEvent(e)) return false;
  }
  // Common event 0 always exists (the list is indexed by number from 0).
  read.SetCount(std::max(count, 1));  // ids are the list indexes
  // The target list is replaced only here, after every event has been read.
  list = std::move(read);
  return true;
}

bool LoadCommonEventData(CommonEventList& list, const std::string& fullPath) {
  std::vector<uint8_t> file;
  // A file that cannot be read gets the same damage report as a damaged one.
  if (!ReadGameDataFile(fullPath, file, ReadKind::kBasicData)) {
    ReportError(true, MessageF(L"コモンイベントファイル \"%s\"が破損しています。", fullPath.c_str()), "", "");
    return false;
  }
  // An empty list gets its event 0 even when the read then fails.
  if (list.events.empty()) list.SetCount(1);
  if (!ReadCommonEventData(file, list)) {
    ReportError(true, MessageF(L"コモンイベントファイル \"%s\"が破損しています。", fullPath.c_str()), "", "");
    return false;
  }
  return true;
}

std::vector<uint8_t> WriteCommonEventData(const CommonEventList& list, bool textIsUtf8,
                                          int revision) {
  DataFileWriter w(textIsUtf8);
  w.WriteBytes(kCommonDatMagic, 4);
  w.WriteInt32(kCommonDatVersion);
  w.WriteByte(textIsUtf8 ? 1 : 0);
  w.WriteInt32(revision);
  w.WriteInt32(list.tag);
  w.WriteBytes(list.words.data(), 12);
  w.WriteInt32(static_cast<int32_t>(list.events.size()));
  for (const auto& e : list.events)
    if (!WriteCommonEvent(w, e, revision)) return {};
  return std::move(w.Bytes());
}

std::vector<uint8_t> WriteCommonFile(const std::vector<CommonEvent>& events, bool textIsUtf8) {
  DataFileWriter w(textIsUtf8);
  // Mirrors LoadCommonFile: format code, count, then the events at revision 0.
  w.WriteInt32(textIsUtf8 ? kCommonFileUtf8 : kCommonFileCodePage);
  w.WriteInt32(static_cast<int32_t>(events.size()));
  for (const auto& e : events)
    if (!WriteCommonEvent(w, e, 0)) return {};
  return std::move(w.Bytes());
}
