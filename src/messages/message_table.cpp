#include "messages/message_table.h"
#include "foundation/game_state_reset.h"

#include <array>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "foundation/text_encoding.h"
#include "messages/message_rows.h"

int SystemLanguage = 1;

namespace {

const char kErrorString[] = "<ERROR STRING>";
const wchar_t kErrorStringW[] = L"<ERROR STRING>";

// One lookup table: key -> text for the language it was last built for (-1: never built).
// Each lookup function owns one; the mutex guards the rebuild and every search.
struct MessageTable {
  std::mutex mutex;
  std::map<std::wstring, std::wstring> texts;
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

namespace {

// Rewrites a looked-up format for the C library: the Windows-style 64-bit length "I64"
// ("%I64d", "%I64u", "%I64x"...) becomes "ll". A '%' that no conversion letter completes
// (the "[%]" of value labels) and "%n" are written out as text, never handed to printf.
std::string TranslateFormat(const char* format) {
  std::string out;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += "%%";
      p += 2;
      continue;
    }
    const char* q = p + 1;
    std::string spec = "%";
    while (*q && std::strchr("-+ #0", *q)) spec += *q++;
    while (*q && (std::isdigit(static_cast<unsigned char>(*q)) || *q == '*')) spec += *q++;
    if (*q == '.') {
      spec += *q++;
      while (*q && (std::isdigit(static_cast<unsigned char>(*q)) || *q == '*')) spec += *q++;
    }
    if (q[0] == 'I' && q[1] == '6' && q[2] == '4') {
      spec += "ll";
      q += 3;
    } else if ((q[0] == 'h' && q[1] == 'h') || (q[0] == 'l' && q[1] == 'l')) {
      spec.append(q, 2);
      q += 2;
    } else if (*q && std::strchr("hlLzjt", *q)) {
      spec += *q++;
    }
    if (*q && std::strchr("diouxXeEfFgGaAcsp", *q)) {
      out += spec;
      out += *q++;
      p = q;
    } else {
      out += "%%";  // a literal '%'; what follows is copied as text
      ++p;
    }
  }
  return out;
}

}  // namespace

std::string FormatMessageTextV(const char* format, va_list args) {
  if (!format) return {};
  const std::string translated = TranslateFormat(format);
  va_list measure;
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, translated.c_str(), measure);
  va_end(measure);
  if (n < 0) return {};
  std::vector<char> buffer(static_cast<size_t>(n) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), translated.c_str(), args);
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string FormatMessageText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessageTextV(format, args);
  va_end(args);
  return text;
}

std::string MessageF(const wchar_t* key, ...) {
  const std::string format = GetMessageText(key ? key : L"");
  va_list args;
  va_start(args, key);
  std::string text = FormatMessageTextV(format.c_str(), args);
  va_end(args);
  return text;
}

namespace {
const GameStateRegistrar kLanguageReset{"language", [] {
  SystemLanguage = 1;
}, game_state::Scope::kGameData};
}  // namespace
