/*
 * Parses key scripts into KeyScriptLine records and answers, for a pass number, which keys are
 * held and which text is typed. ParseKeyScript splits the text into lines, cuts comments, reads
 * the pass count, then either decodes a TEXT line's escapes or maps each key name through kKeys.
 * LoadKeyScript reads the file with a size bound before parsing. KeysForPass and TextForPass both
 * walk the lines, subtracting each line's passes until the pass falls inside one.
 */
#include "app/key_script.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "foundation/read_limits.h"
#include "foundation/text_encoding.h"
#include "platform/dx.h"

namespace {
struct NamedKey {
  const char* name;
  int code;
};
// clang-format off
const NamedKey kKeys[] = {
    {"ESCAPE", DX_KEY_ESCAPE}, {"1", DX_KEY_1}, {"2", DX_KEY_2}, {"3", DX_KEY_3}, {"4", DX_KEY_4},
    {"5", DX_KEY_5}, {"6", DX_KEY_6}, {"7", DX_KEY_7}, {"8", DX_KEY_8}, {"9", DX_KEY_9},
    {"0", DX_KEY_0}, {"MINUS", DX_KEY_MINUS}, {"EQUALS", DX_KEY_EQUALS}, {"BACK", DX_KEY_BACK},
    {"TAB", DX_KEY_TAB}, {"Q", DX_KEY_Q}, {"W", DX_KEY_W}, {"E", DX_KEY_E}, {"R", DX_KEY_R},
    {"T", DX_KEY_T}, {"Y", DX_KEY_Y}, {"U", DX_KEY_U}, {"I", DX_KEY_I}, {"O", DX_KEY_O},
    {"P", DX_KEY_P}, {"LBRACKET", DX_KEY_LBRACKET}, {"RBRACKET", DX_KEY_RBRACKET},
    {"RETURN", DX_KEY_RETURN}, {"LCONTROL", DX_KEY_LCONTROL}, {"A", DX_KEY_A}, {"S", DX_KEY_S},
    {"D", DX_KEY_D}, {"F", DX_KEY_F}, {"G", DX_KEY_G}, {"H", DX_KEY_H}, {"J", DX_KEY_J},
    {"K", DX_KEY_K}, {"L", DX_KEY_L}, {"SEMICOLON", DX_KEY_SEMICOLON},
    {"APOSTROPHE", DX_KEY_APOSTROPHE}, {"GRAVE", DX_KEY_GRAVE}, {"LSHIFT", DX_KEY_LSHIFT},
    {"BACKSLASH", DX_KEY_BACKSLASH}, {"Z", DX_KEY_Z}, {"X", DX_KEY_X}, {"C", DX_KEY_C},
    {"V", DX_KEY_V}, {"B", DX_KEY_B}, {"N", DX_KEY_N}, {"M", DX_KEY_M}, {"COMMA", DX_KEY_COMMA},
    {"PERIOD", DX_KEY_PERIOD}, {"SLASH", DX_KEY_SLASH}, {"RSHIFT", DX_KEY_RSHIFT},
    {"MULTIPLY", DX_KEY_MULTIPLY}, {"LALT", DX_KEY_LALT}, {"SPACE", DX_KEY_SPACE},
    {"CAPSLOCK", DX_KEY_CAPSLOCK}, {"F1", DX_KEY_F1}, {"F2", DX_KEY_F2}, {"F3", DX_KEY_F3},
    {"F4", DX_KEY_F4}, {"F5", DX_KEY_F5}, {"F6", DX_KEY_F6}, {"F7", DX_KEY_F7}, {"F8", DX_KEY_F8},
    {"F9", DX_KEY_F9}, {"F10", DX_KEY_F10}, {"NUMLOCK", DX_KEY_NUMLOCK},
    {"SCROLL", DX_KEY_SCROLL}, {"NUMPAD7", DX_KEY_NUMPAD7}, {"NUMPAD8", DX_KEY_NUMPAD8},
    {"NUMPAD9", DX_KEY_NUMPAD9}, {"SUBTRACT", DX_KEY_SUBTRACT}, {"NUMPAD4", DX_KEY_NUMPAD4},
    {"NUMPAD5", DX_KEY_NUMPAD5}, {"NUMPAD6", DX_KEY_NUMPAD6}, {"ADD", DX_KEY_ADD},
    {"NUMPAD1", DX_KEY_NUMPAD1}, {"NUMPAD2", DX_KEY_NUMPAD2}, {"NUMPAD3", DX_KEY_NUMPAD3},
    {"NUMPAD0", DX_KEY_NUMPAD0}, {"DECIMAL", DX_KEY_DECIMAL}, {"OEM_102", DX_KEY_OEM_102},
    {"F11", DX_KEY_F11}, {"F12", DX_KEY_F12}, {"KANA", DX_KEY_KANA}, {"RO", DX_KEY_RO},
    {"CONVERT", DX_KEY_CONVERT}, {"NOCONVERT", DX_KEY_NOCONVERT}, {"YEN", DX_KEY_YEN},
    {"NUMPADEQUALS", DX_KEY_NUMPADEQUALS}, {"CIRCUMFLEX", DX_KEY_CIRCUMFLEX}, {"AT", DX_KEY_AT},
    {"COLON", DX_KEY_COLON}, {"KANJI", DX_KEY_KANJI}, {"NUMPADENTER", DX_KEY_NUMPADENTER},
    {"RCONTROL", DX_KEY_RCONTROL}, {"NUMPADCOMMA", DX_KEY_NUMPADCOMMA}, {"DIVIDE", DX_KEY_DIVIDE},
    {"SYSRQ", DX_KEY_SYSRQ}, {"RALT", DX_KEY_RALT}, {"PAUSE", DX_KEY_PAUSE},
    {"HOME", DX_KEY_HOME}, {"UP", DX_KEY_UP}, {"PGUP", DX_KEY_PGUP}, {"LEFT", DX_KEY_LEFT},
    {"RIGHT", DX_KEY_RIGHT}, {"END", DX_KEY_END}, {"DOWN", DX_KEY_DOWN}, {"PGDN", DX_KEY_PGDN},
    {"INSERT", DX_KEY_INSERT}, {"DELETE", DX_KEY_DELETE}, {"LWIN", DX_KEY_LWIN},
    {"RWIN", DX_KEY_RWIN}, {"APPS", DX_KEY_APPS},
};
// clang-format on

// A count of passes: digits only, at most a day of frames per line.
bool ParsePasses(const std::string& word, int* passes) {
  // Seven digits at most keeps n * 10 within int: 9999999 is the largest value that can be built.
  // Leading zeros are accepted, so "0005" gives 5.
  if (word.empty() || word.size() > 7) return false;
  int n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *passes = n;
  // *passes is written even when the count is over the limit and false is returned. 5184000 is 60
  // × 60 × 60 × 24.
  return n <= 5184000;
}

constexpr const char* kTextWord = "TEXT";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next blank-separated word of `line` from `*at` on (empty at the end); `*at` moves past it.
std::string NextWord(const std::string& line, size_t& at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  // For example, with "  10 UP" and at = 0, the word "10" is returned and at ends at 4, on the
  // blank before "UP".
  const size_t start = at;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  return line.substr(start, at - start);
}

// A text line's text with its escapes turned into the characters the field reads as keys.
bool DecodeScriptText(const std::string& written, std::string* text, std::string* error) {
  std::string out;
  for (size_t i = 0; i < written.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(written[i]);
    // A raw tab is rejected here as well, even though NextWord treats it as a blank. This also
    // keeps NUL out of out, so the c_str() check further down sees every byte.
    if (c < 0x20 || c == 0x7F) {
      *error = "a control character in the text (write \\r, \\e or \\b)";
      return false;
    }
    if (c != '\\') {
      out.push_back(static_cast<char>(c));
    } else if (i + 1 >= written.size()) {
      *error = "the text ends in a lone backslash";
      return false;
    } else {
      switch (written[++i]) {
        case 'r': out.push_back('\r'); break;
        case 'e': out.push_back('\x1b'); break;
        case 'b': out.push_back('\b'); break;
        case '\\': out.push_back('\\'); break;
        default:
          *error = std::string("unknown escape \"\\") + written[i] + "\" in the text";
          return false;
      }
    }
    // The limit counts decoded bytes, and it is checked after each character so a long text stops
    // early. The written "\r" is two bytes but counts as one.
    if (out.size() > kKeyScriptTextBytes) {
      *error = "the text is longer than " + std::to_string(kKeyScriptTextBytes) + " bytes";
      return false;
    }
  }
  if (!IsValidUtf8(out.c_str())) {
    *error = "the text is not UTF-8";
    return false;
  }
  *text = std::move(out);
  return true;
}
}  // namespace

int KeyScriptCode(const std::string& name) {
  for (const NamedKey& k : kKeys) {
    // The match is exact and case-sensitive, so "return" gives -1.
    if (name == k.name) return k.code;
  }
  return -1;
}

bool ParseKeyScript(const std::string& text, std::vector<KeyScriptLine>* lines, std::string* error) {
  std::vector<KeyScriptLine> out;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Every physical line is counted, including blank and comment-only ones, so "line N" in an
    // error matches the file.
    ++number;
    // This strips the '\r' of CRLF files, so the last word and TEXT payloads do not end in it.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string at = "line " + std::to_string(number) + ": ";
    std::string words = raw;
    // Only the copy in words loses its comment. The TEXT branch reads from raw, which keeps '#'.
    if (size_t hash = words.find('#'); hash != std::string::npos) words.erase(hash);
    size_t from = 0;
    const std::string word = NextWord(words, from);
    if (word.empty()) continue;
    KeyScriptLine line;
    // A key line may have 0 passes. It then covers no pass and is skipped by KeysForPass and
    // TextForPass.
    if (!ParsePasses(word, &line.passes)) {
      *error = at + "\"" + word + "\" is not a count of passes";
      return false;
    }
    // A copy of the position is used, so that when the second word is not TEXT, from still points
    // at the first key.
    size_t textAt = from;
    if (NextWord(words, textAt) == kTextWord) {
      // The text runs to the end of the raw line: a '#' in it is typed, not a comment.
      if (textAt < raw.size() && IsBlank(raw[textAt])) ++textAt;
      if (line.passes < 1) {
        *error = at + "a text line needs at least one pass";
        return false;
      }
      if (!DecodeScriptText(raw.substr(std::min(textAt, raw.size())), &line.text, error)) {
        *error = at + *error;
        return false;
      }
      line.typesText = true;
      out.push_back(std::move(line));
      continue;
    }
    // A line with only a pass count holds no keys for its passes. Any unknown name fails the whole
    // script.
    for (std::string key = NextWord(words, from); !key.empty(); key = NextWord(words, from)) {
      const int code = KeyScriptCode(key);
      if (code < 0) {
        *error = at + "unknown key \"" + key + "\"";
        return false;
      }
      line.keys.push_back(code);
    }
    out.push_back(std::move(line));
  }
  *lines = std::move(out);
  return true;
}

bool LoadKeyScript(const std::string& path, std::vector<KeyScriptLine>* lines, std::string* error) {
  std::vector<uint8_t> bytes;
  switch (ReadBoundedFile(path, ReadKind::kKeyScript, bytes)) {
    case BoundedReadResult::kRead:
      return ParseKeyScript(std::string(bytes.begin(), bytes.end()), lines, error);
    case BoundedReadResult::kNotRegular:
      *error = path + " is not a regular file";
      return false;
    case BoundedReadResult::kTooLarge:
      *error = path + " is larger than " + std::to_string(ReadLimitOf(ReadKind::kKeyScript).maxBytes) + " bytes";
      return false;
    // These three results all share the generic "cannot read" message below.
    case BoundedReadResult::kMissing:
    case BoundedReadResult::kFailed:
    case BoundedReadResult::kDamaged:
      break;
  }
  *error = "cannot read " + path;
  return false;
}

const std::vector<int>& KeysForPass(const std::vector<KeyScriptLine>& lines, long long pass) {
  // The static empty vector lets the returned reference outlive the call.
  static const std::vector<int> kNone;
  for (const KeyScriptLine& line : lines) {
    // For example, with lines {3, [UP]} and {2, [Z]}, pass 4 becomes 1 after the first line and
    // returns [Z]. Pass 5 runs past both lines and gets kNone.
    if (pass < line.passes) return line.keys;
    pass -= line.passes;
  }
  return kNone;
}

const std::string* TextForPass(const std::vector<KeyScriptLine>& lines, long long pass) {
  for (const KeyScriptLine& line : lines) {
    // Text is returned only at offset 0 of a text line. With a 3-pass text line first, pass 0 gets
    // the text and passes 1 and 2 get nullptr.
    if (pass < line.passes) return line.typesText && pass == 0 ? &line.text : nullptr;
    pass -= line.passes;
  }
  return nullptr;
}
