#include "gamedata/variable_save.h"

#include <algorithm>

#include "foundation/text_encoding.h"
#include "gamedata/random.h"
#include "gamedata/variable_store_links.h"
#include "foundation/save_buffer.h"

namespace {

constexpr size_t kCommonSelfInts = 100;
constexpr size_t kCommonSelfStrings = 5;

template <typename T>
void WriteValues(const std::vector<T>& values, size_t count) {
  if (count) SaveBuffer.Write(values.data(), count * sizeof(T));
}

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

bool ReadInts(std::vector<int32_t>& row, size_t count) {
  if (!Fits(static_cast<int64_t>(count), 4)) return false;
  row.resize(std::max(row.size(), count));
  return count == 0 || SaveBuffer.Read(row.data(), count * 4);
}

enum class TextRead { ok, stop, overrun };

TextRead ReadText(std::string& out) {
  int32_t length = 0;
  if (SaveFormatVersion < 111) {
    int16_t shortLength = 0;
    if (!SaveBuffer.ReadInt16(shortLength)) return TextRead::overrun;
    length = shortLength;
  } else if (!SaveBuffer.ReadInt32(length)) {
    return TextRead::overrun;
  }
  if (length < 0) return TextRead::stop;
  if (static_cast<size_t>(length) > SaveBuffer.Remaining()) {
    SaveBuffer.overrun = true;
    return TextRead::overrun;
  }
  const char* p = reinterpret_cast<const char*>(SaveBuffer.data + SaveBuffer.position);
  const size_t n = std::find(p, p + length, '\0') - p;
  std::string text(p, n);
  SaveBuffer.position += static_cast<size_t>(length);
  SaveBuffer.lastChunk = static_cast<size_t>(length);
  if (!SaveTextIsUtf8) text = CodePageToUtf8KeepingEscapes(text, DataLocaleName());
  if (SaveFormatVersion < 125) text = UpgradeOldTextCodes(text);
  out = std::move(text);
  return TextRead::ok;
}

}  // namespace

namespace {
std::string TextAsItIs(std::string text) { return text; }
SaveTextHooks saveTextHooks{TextAsItIs};
}  // namespace

void SetSaveTextHooks(const SaveTextHooks& hooks) {
  saveTextHooks.upgradeCodes = hooks.upgradeCodes ? hooks.upgradeCodes : TextAsItIs;
}

std::string UpgradeOldTextCodes(const std::string& text) { return saveTextHooks.upgradeCodes(text); }

bool Game_Variables::WriteToSave() const {
  SaveBuffer.WriteInt32(static_cast<int32_t>(Random(1)));
  SaveBuffer.WriteInt32(static_cast<int32_t>(mapSelfVariables.size()));
  for (const auto& events : mapSelfVariables) {
    SaveBuffer.WriteInt32(static_cast<int32_t>(events.size()));
    for (const auto& row : events) {
      const size_t c = ByteLength(row.size());
      SaveBuffer.WriteUInt8(static_cast<uint8_t>(c));
      WriteValues(row, c);
    }
  }
  SaveBuffer.WriteInt32(static_cast<int32_t>(variableSets.size()));
  for (const auto& set : variableSets) {
    SaveBuffer.WriteInt32(static_cast<int32_t>(set.size()));
    WriteValues(set, set.size());
  }
  SaveBuffer.WriteInt32(static_cast<int32_t>(stringVariables.size()));
  for (const auto& text : stringVariables) SaveBuffer.WriteString(text);
  SaveBuffer.WriteInt32(static_cast<int32_t>(commonSelfVariables.size()));
  for (const auto& row : commonSelfVariables) {
    const size_t c = ByteLength(row.size());
    SaveBuffer.WriteUInt8(static_cast<uint8_t>(c));
    WriteValues(row, c);
  }
  SaveBuffer.WriteInt32(static_cast<int32_t>(commonSelfStrings.size()));
  for (const auto& row : commonSelfStrings) {
    const size_t c = ByteLength(row.size());
    SaveBuffer.WriteUInt8(static_cast<uint8_t>(c));
    for (size_t i = 0; i < c; ++i) SaveBuffer.WriteString(row[i]);
  }
  SaveBuffer.WriteInt32(static_cast<int32_t>(unexpandedStrings.size()));
  for (const auto& [id, flag] : unexpandedStrings) {
    SaveBuffer.WriteInt32(id);
    SaveBuffer.WriteUInt8(flag);
  }
  return true;
}

void Game_Variables::ReadFromSave(bool restoreSeed) {
  int32_t seed = 0;
  if (!SaveBuffer.ReadInt32(seed)) return;
  if (restoreSeed) Random(2, static_cast<uint32_t>(seed));

  // Maps of self variables: every map holds at least its event count.
  int32_t maps = 0;
  if (!SaveBuffer.ReadInt32(maps)) return;
  if (maps < 0) return;
  if (!Fits(maps, 4)) return;
  mapSelfVariables.resize(static_cast<size_t>(maps));
  for (auto& events : mapSelfVariables) {
    int32_t count = 0;
    if (!SaveBuffer.ReadInt32(count)) return;
    if (count < 0) return;
    if (!Fits(count, 1)) return;
    events.resize(static_cast<size_t>(count));
    for (auto& row : events) {
      uint8_t c = 0;
      if (!SaveBuffer.ReadUInt8(c)) return;
      row.resize(c);
      if (!ReadInts(row, c)) return;
    }
  }

  // Variable sets keep the longer of their length and the saved one.
  int32_t sets = 0;
  if (!SaveBuffer.ReadInt32(sets)) return;
  if (sets < 0 || sets > 9999) return;
  if (!Fits(sets, 4)) return;
  variableSets.resize(static_cast<size_t>(sets));
  for (auto& set : variableSets) {
    int32_t n = 0;
    if (!SaveBuffer.ReadInt32(n)) return;
    if (n < 0) return;
    if (!ReadInts(set, static_cast<size_t>(n))) return;
    std::fill(set.begin() + n, set.end(), 0);
  }

  const size_t textLengthBytes = SaveFormatVersion < 111 ? 2 : 4;
  int32_t texts = 0;
  if (!SaveBuffer.ReadInt32(texts)) return;
  if (texts < 0) return;
  if (!Fits(texts, textLengthBytes)) return;
  if (stringVariables.size() < static_cast<size_t>(texts)) stringVariables.resize(static_cast<size_t>(texts));
  for (size_t i = static_cast<size_t>(texts); i < stringVariables.size(); ++i) stringVariables[i].clear();
  for (int32_t i = 0; i < texts; ++i) {
    if (ReadText(stringVariables[static_cast<size_t>(i)]) != TextRead::ok) return;
  }

  const size_t commonEvents = static_cast<size_t>(std::max(0, CommonEventCount()));
  int32_t rows = 0;
  if (!SaveBuffer.ReadInt32(rows)) return;
  if (rows < 0 || rows > 10000) return;
  if (!Fits(rows, 1)) return;
  if (static_cast<size_t>(rows) < commonEvents) {
    commonSelfVariables.resize(commonEvents);
    for (size_t i = static_cast<size_t>(rows); i < commonEvents; ++i)
      commonSelfVariables[i].resize(kCommonSelfInts, 0);
  } else {
    commonSelfVariables.resize(static_cast<size_t>(rows));
  }
  for (int32_t i = 0; i < rows; ++i) {
    uint8_t length = 0;
    if (!SaveBuffer.ReadUInt8(length)) return;
    auto& row = commonSelfVariables[static_cast<size_t>(i)];
    row.resize(length);
    if (!ReadInts(row, length)) return;
  }

  if (!SaveBuffer.ReadInt32(rows)) return;
  if (rows < 0 || rows > 10000) return;
  if (!Fits(rows, 1)) return;
  if (static_cast<size_t>(rows) < commonEvents) {
    commonSelfStrings.resize(commonEvents);
    for (size_t i = static_cast<size_t>(rows); i < commonEvents; ++i)
      commonSelfStrings[i].resize(kCommonSelfStrings);
  } else {
    commonSelfStrings.resize(static_cast<size_t>(rows));
  }
  for (int32_t i = 0; i < rows; ++i) {
    uint8_t length = 0;
    if (!SaveBuffer.ReadUInt8(length)) return;
    if (!Fits(length, textLengthBytes)) return;
    auto& row = commonSelfStrings[static_cast<size_t>(i)];
    row.resize(length);
    for (auto& text : row) {
      if (ReadText(text) != TextRead::ok) return;
    }
  }

  if (SaveFormatVersion < 149) return;
  int32_t entries = 0;
  if (!SaveBuffer.ReadInt32(entries)) return;
  if (entries < 0) return;
  if (!Fits(entries, 5)) return;
  for (int32_t i = 0; i < entries; ++i) {
    int32_t id = 0;
    uint8_t flag = 0;
    if (!SaveBuffer.ReadInt32(id) || !SaveBuffer.ReadUInt8(flag)) return;
    unexpandedStrings[id] = flag;
  }
}
