#include "gamedata/variable_save.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/text_encoding.h"
#include "gamedata/random.h"
#include "gamedata/variable_store_links.h"
#include "foundation/save_buffer.h"
#include "foundation/save_sync.h"

namespace {

constexpr size_t kCommonSelfInts = 100;
constexpr size_t kCommonSelfStrings = 5;

// A row's length is stored in one byte; the row's first (length mod 256) values follow.
size_t ByteLength(size_t n) { return n & 0xFF; }

// A count that the bytes left cannot hold is damage: flag it before anything is sized.
bool Fits(int64_t count, size_t bytesEach) {
  if (count < 0 || static_cast<uint64_t>(count) > SaveBuffer.Remaining() / bytesEach) {
    SaveBuffer.overrun = true;
    return false;
  }
  return true;
}

// The first `count` values of a row; a read keeps the row at least that long.
bool Ints(SaveSync& s, std::vector<int32_t>& row, size_t count) {
  if (s.Reading()) {
    if (!s.Ok() || !Fits(static_cast<int64_t>(count), 4)) return false;
    row.resize(std::max(row.size(), count));
  }
  if (count) s.Bytes(row.data(), count * 4);
  return s.Ok();
}

// A row with its length in one byte; a read sizes the row to it.
bool ByteLengthRow(SaveSync& s, std::vector<int32_t>& row) {
  uint8_t c = static_cast<uint8_t>(ByteLength(row.size()));
  s.Field(c);
  if (!s.Ok()) return false;
  if (s.Reading()) row.resize(c);
  return Ints(s, row, c);
}

// A count that may also end the section without damage: negative, or past `limit`.
bool Rows(SaveSync& s, int32_t& n, int32_t limit) {
  s.Field(n);
  return s.Ok() && n >= 0 && n <= limit;
}

enum class TextRead { ok, stop, overrun };

// A text: an int32 length L (bytes + 1; an int16 before format 111) and L bytes ending in a
// zero. A negative length ends the section without damage.
TextRead Text(SaveSync& s, std::string& out) {
  if (s.Writing()) {
    s.Text(out);
    return TextRead::ok;
  }
  int32_t length = 0;
  if (s.Before(111)) {
    s.AsInt16(length);
  } else {
    s.Field(length);
  }
  if (!s.Ok()) return TextRead::overrun;
  if (length < 0) return TextRead::stop;
  if (static_cast<size_t>(length) > SaveBuffer.Remaining()) {
    s.Refuse();
    return TextRead::overrun;
  }
  const char* p = reinterpret_cast<const char*>(SaveBuffer.data + SaveBuffer.position);
  const size_t n = std::find(p, p + length, '\0') - p;
  std::string text(p, n);
  SaveBuffer.position += static_cast<size_t>(length);
  SaveBuffer.lastChunk = static_cast<size_t>(length);
  if (!SaveTextIsUtf8) text = CodePageToUtf8KeepingEscapes(text, DataLocaleName());
  if (s.Before(125)) text = UpgradeOldTextCodes(text);
  out = std::move(text);
  return TextRead::ok;
}

size_t TextLengthBytes(const SaveSync& s) { return s.Before(111) ? 2 : 4; }

}  // namespace

namespace {
std::string TextAsItIs(std::string text) { return text; }
SaveTextHooks saveTextHooks{TextAsItIs};
}  // namespace

void SetSaveTextHooks(const SaveTextHooks& hooks) {
  saveTextHooks.upgradeCodes = hooks.upgradeCodes ? hooks.upgradeCodes : TextAsItIs;
}

std::string UpgradeOldTextCodes(const std::string& text) { return saveTextHooks.upgradeCodes(text); }

// Maps of self variables: every map holds at least its event count.
bool Game_Variables::SyncMapSelfVariables(SaveSync& s) {
  int32_t maps = static_cast<int32_t>(mapSelfVariables.size());
  if (!Rows(s, maps, INT32_MAX) || (s.Reading() && !Fits(maps, 4))) return false;
  if (s.Reading()) mapSelfVariables.resize(static_cast<size_t>(maps));
  for (auto& events : mapSelfVariables) {
    int32_t count = static_cast<int32_t>(events.size());
    if (!Rows(s, count, INT32_MAX) || (s.Reading() && !Fits(count, 1))) return false;
    if (s.Reading()) events.resize(static_cast<size_t>(count));
    for (auto& row : events)
      if (!ByteLengthRow(s, row)) return false;
  }
  return true;
}

// Variable sets keep the longer of their length and the saved one; then the string
// variables, kept as long as they are when the save holds fewer (the rest cleared).
bool Game_Variables::SyncSetsAndStrings(SaveSync& s) {
  int32_t sets = static_cast<int32_t>(variableSets.size());
  if (!Rows(s, sets, 9999) || (s.Reading() && !Fits(sets, 4))) return false;
  if (s.Reading()) variableSets.resize(static_cast<size_t>(sets));
  for (auto& set : variableSets) {
    int32_t n = static_cast<int32_t>(set.size());
    if (!Rows(s, n, INT32_MAX) || !Ints(s, set, static_cast<size_t>(n))) return false;
    if (s.Reading()) std::fill(set.begin() + n, set.end(), 0);
  }
  int32_t texts = static_cast<int32_t>(stringVariables.size());
  if (!Rows(s, texts, INT32_MAX) || (s.Reading() && !Fits(texts, TextLengthBytes(s)))) return false;
  if (s.Reading()) {
    if (stringVariables.size() < static_cast<size_t>(texts)) stringVariables.resize(static_cast<size_t>(texts));
    for (size_t i = static_cast<size_t>(texts); i < stringVariables.size(); ++i) stringVariables[i].clear();
  }
  for (int32_t i = 0; i < texts; ++i)
    if (Text(s, stringVariables[static_cast<size_t>(i)]) != TextRead::ok) return false;
  return true;
}

// The rows of the common events' self values: a save with fewer rows than the game has
// common events gets fresh rows for the rest.
template <typename Row, typename Element>
bool SyncCommonRows(SaveSync& s, std::vector<Row>& rows, size_t freshLength, Element element) {
  const size_t commonEvents = static_cast<size_t>(std::max(0, CommonEventCount()));
  int32_t n = static_cast<int32_t>(rows.size());
  if (!Rows(s, n, 10000) || (s.Reading() && !Fits(n, 1))) return false;
  if (s.Reading() && static_cast<size_t>(n) < commonEvents) {
    rows.resize(commonEvents);
    for (size_t i = static_cast<size_t>(n); i < commonEvents; ++i) rows[i].resize(freshLength);
  } else if (s.Reading()) {
    rows.resize(static_cast<size_t>(n));
  }
  for (int32_t i = 0; i < n; ++i)
    if (!element(rows[static_cast<size_t>(i)])) return false;
  return true;
}

bool Game_Variables::SyncCommonSelf(SaveSync& s) {
  if (!SyncCommonRows(s, commonSelfVariables, kCommonSelfInts,
                      [&](std::vector<int32_t>& row) { return ByteLengthRow(s, row); }))
    return false;
  return SyncCommonRows(s, commonSelfStrings, kCommonSelfStrings, [&](std::vector<std::string>& row) {
    uint8_t length = static_cast<uint8_t>(ByteLength(row.size()));
    s.Field(length);
    if (!s.Ok() || (s.Reading() && !Fits(length, TextLengthBytes(s)))) return false;
    if (s.Reading()) row.resize(length);
    for (size_t i = 0; i < length; ++i)
      if (Text(s, row[i]) != TextRead::ok) return false;
    return true;
  });
}

// The strings stored without expanding (format 149 on): an ID and a flag each, in ascending
// ID order; a read takes any order.
void Game_Variables::SyncUnexpandedStrings(SaveSync& s) {
  int32_t entries = static_cast<int32_t>(unexpandedStrings.size());
  if (!Rows(s, entries, INT32_MAX) || (s.Reading() && !Fits(entries, 5))) return;
  if (s.Writing()) {
    // In ID order: the same entries save to the same bytes whatever order the map holds.
    std::vector<std::pair<int32_t, uint8_t>> sorted(unexpandedStrings.begin(), unexpandedStrings.end());
    std::sort(sorted.begin(), sorted.end());
    for (auto& [id, flag] : sorted) s.Fields(id, flag);
    return;
  }
  for (int32_t i = 0; i < entries && s.Ok(); ++i) {
    int32_t id = 0;
    uint8_t flag = 0;
    s.Fields(id, flag);
    if (s.Ok()) unexpandedStrings[id] = flag;
  }
}

// A read that meets a count out of its range ends there without marking the save damaged.
void Game_Variables::Sync(SaveSync& s, bool restoreSeed) {
  int32_t seed = 0;
  s.Field(seed, static_cast<int32_t>(Random(1)));
  if (!s.Ok()) return;
  if (s.Reading()) {
    savedSeed = static_cast<uint32_t>(seed);
    if (restoreSeed) Random(2, savedSeed);
  }
  if (!SyncMapSelfVariables(s) || !SyncSetsAndStrings(s) || !SyncCommonSelf(s)) return;
  if (s.Since(149)) SyncUnexpandedStrings(s);
}

bool Game_Variables::WriteToSave() const {
  SaveSync s = SaveSync::Writer();
  // Writing leaves every field as it is.
  const_cast<Game_Variables*>(this)->Sync(s, false);
  return true;
}

void Game_Variables::ReadFromSave(bool restoreSeed) {
  SaveSync s = SaveSync::Reader();
  Sync(s, restoreSeed);
}
