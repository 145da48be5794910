#include "messages/message_table.h"
#include "foundation/game_state_reset.h"

#include <array>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <unordered_map>
#include <mutex>
#include <vector>

#include "foundation/text_encoding.h"
#include "foundation/message_lookup.h"
#include "messages/message_rows.h"

int SystemLanguage = 1;

namespace {

const char kErrorString[] = "<ERROR STRING>";
const wchar_t kErrorStringW[] = L"<ERROR STRING>";

// One lookup table: key -> text for the language it was last built for (-1: never built).
// Each lookup function owns one; the mutex guards the rebuild and every search.
struct MessageTable {
  std::mutex mutex;
  std::unordered_map<std::wstring, std::wstring> texts;
  int builtFor = -1;

  // Called with the mutex held.
  void EnsureLanguage(int language) {
    if (builtFor == language) return;
    texts.clear();
    builtFor = language;
    if (language != 0 && language != 1) return;  // other languages: empty table
    for (size_t i = 0; i < MessageRowCount; ++i) {
      const MessageTableRow& row = MessageRows[i];
      texts[row.key] = language == 0 ? row.key : row.english;
    }
  }
};

// Function-local statics: the one-time construction is thread-safe.
MessageTable& Utf8Table() {
  static MessageTable table;
  return table;
}
MessageTable& WideTable() {
  static MessageTable table;
  return table;
}

// The ring of UTF-8 answers. Each thread has its own ring, so an answer handed to one thread
// is never overwritten by lookups made on another. A slot's buffer only grows: an answer that
// fits in the slot's buffer is written in place.
struct AnswerRing {
  std::array<std::vector<char>, 30> slots;
  int index = 0;
};

}  // namespace

const char* GetMessageText(std::wstring key) {
  MessageTable& table = Utf8Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.EnsureLanguage(SystemLanguage);
  auto found = table.texts.find(key);
  if (found == table.texts.end()) return kErrorString;

  thread_local AnswerRing ring;
  ring.index = (ring.index + 1) % 30;
  const char* utf8 = WideToUtf8(found->second.c_str());
  const size_t size = std::char_traits<char>::length(utf8) + 1;
  std::vector<char>& slot = ring.slots[ring.index];
  slot.resize(size);  // never gives back capacity
  std::char_traits<char>::copy(slot.data(), utf8, size);
  return slot.data();
}

const wchar_t* GetMessageTextW(std::wstring key) {
  MessageTable& table = WideTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.EnsureLanguage(SystemLanguage);
  auto found = table.texts.find(key);
  if (found == table.texts.end()) return kErrorStringW;
  return found->second.c_str();
}

std::string MessageF(const wchar_t* key, ...) {
  const std::string format = GetMessageText(key ? key : L"");
  va_list args;
  va_start(args, key);
  std::string text = FormatMessageTextV(format.c_str(), args);
  va_end(args);
  return text;
}

void RegisterMessageTable() {
  SetMessageLookup([](const std::wstring& key) { return GetMessageText(key); });
}

namespace {
const GameStateRegistrar kLanguageReset{"language", [] {
  SystemLanguage = 1;
}, game_state::Scope::kGameData};
}  // namespace
