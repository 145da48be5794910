// Every key that the code passes as a literal to GetMessageText, GetMessageTextW or MessageF
// must be in the table: a misspelt key fails here instead of showing "<ERROR STRING>".
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "messages/message_rows.h"

namespace {

// One lookup call found in source: the function's name, the key after escapes and joined pieces
// are decoded, and the line of the function name.
struct FoundKey {
  std::string function;
  std::wstring key;
  size_t line;
};

// Appends code point `c` to `out` (wchar_t is 32 bits here).
void Append(std::wstring& out, uint32_t c) { out.push_back(static_cast<wchar_t>(c)); }

// Decodes UTF-8 source text, and the C escapes of a string literal's body, into wide text.
// Returns false when the literal is malformed.
bool DecodeLiteral(const std::string& body, std::wstring& out) {
  out.clear();
  size_t i = 0;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  while (i < body.size()) {
    unsigned char c = static_cast<unsigned char>(body[i]);
    if (c == '\\') {
      if (++i >= body.size()) return false;
      char e = body[i++];
      switch (e) {
        case 'n': Append(out, '\n'); break;
        case 'r': Append(out, '\r'); break;
        case 't': Append(out, '\t'); break;
        case 'a': Append(out, '\a'); break;
        case 'b': Append(out, '\b'); break;
        case 'f': Append(out, '\f'); break;
        case 'v': Append(out, '\v'); break;
        // These four escapes stand for the character itself: \\, \", \' and \?.
        case '\\': case '"': case '\'': case '?': Append(out, static_cast<unsigned char>(e)); break;
        case 'x': {
          uint32_t v = 0;
          int digits = 0;
          while (i < body.size() && hex(body[i]) >= 0) v = v * 16 + hex(body[i++]), ++digits;
          // "\x" with no digit after it is malformed and fails the whole literal.
          if (digits == 0) return false;
          Append(out, v);
          break;
        }
        case 'u': case 'U': {
          int n = e == 'u' ? 4 : 8;
          uint32_t v = 0;
          for (int k = 0; k < n; ++k) {
            if (i >= body.size() || hex(body[i]) < 0) return false;
            v = v * 16 + hex(body[i++]);
          }
          Append(out, v);
          break;
        }
        default:
          // For example, "\101" reads 1, then 1*8+0 = 8, then 8*8+1 = 65, which is 'A'. A fourth
          // digit is left as plain text.
          if (e >= '0' && e <= '7') {
            uint32_t v = e - '0';
            for (int k = 0; k < 2 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++k)
              v = v * 8 + (body[i++] - '0');
            Append(out, v);
          } else {
            return false;
          }
      }
      continue;
    }
    // UTF-8 sequence.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return false;
    // The lead byte keeps only its payload bits. For E3 82 A8 that is 0x3, then (0x3<<6)|0x02 =
    // 0xC2, then (0xC2<<6)|0x28 = 0x30A8.
    uint32_t v = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (int k = 0; k < extra; ++k) {
      // Each continuation byte must match 10xxxxxx. A literal that ends early or breaks the
      // pattern fails instead of yielding a wrong code point.
      if (i >= body.size() || (static_cast<unsigned char>(body[i]) & 0xC0) != 0x80) return false;
      v = (v << 6) | (static_cast<unsigned char>(body[i++]) & 0x3F);
    }
    Append(out, v);
  }
  return true;
}

// Scans C++ source for calls `Function(L"..." ...)` of the three lookups, skipping comments,
// other string literals and character literals. Adjacent wide literals are joined, as the
// compiler does. A call whose first argument is not a wide literal is left alone.
std::vector<FoundKey> ScanForKeys(const std::string& source, std::vector<std::string>* problems) {
  static const char* const kFunctions[] = {"GetMessageTextW", "GetMessageText", "MessageF"};
  std::vector<FoundKey> found;
  size_t i = 0;
  // A single line counter is shared by the main loop and every helper lambda. Each of them must
  // count the newlines it steps over, or the lines reported for later calls drift.
  size_t line = 1;
  auto isIdent = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  // Skips the whitespace and comments between tokens, such as between a function name and '(' or
  // between joined literal pieces. Any newline it passes is counted.
  auto skipSpaceAndComments = [&](size_t p) {
    while (p < source.size()) {
      if (source[p] == '\n') {
        ++line;
        ++p;
      } else if (source[p] == ' ' || source[p] == '\t' || source[p] == '\r') {
        ++p;
      } else if (source.compare(p, 2, "//") == 0) {
        while (p < source.size() && source[p] != '\n') ++p;
      } else if (source.compare(p, 2, "/*") == 0) {
        size_t end = source.find("*/", p + 2);
        // An unclosed block comment runs to the end of the source.
        end = end == std::string::npos ? source.size() : end + 2;
        for (size_t k = p; k < end; ++k) line += source[k] == '\n';
        p = end;
      } else {
        break;
      }
    }
    return p;
  };
  // Reads the body of a quoted literal starting at the opening quote; returns the index after
  // the closing quote.
  auto readQuoted = [&](size_t p, char quote, std::string& body) {
    body.clear();
    ++p;
    while (p < source.size() && source[p] != quote && source[p] != '\n') {
      if (source[p] == '\\' && p + 1 < source.size()) {
        body += source[p++];
      }
      body += source[p++];
    }
    return p < source.size() && source[p] == quote ? p + 1 : p;
  };
  // Builds the terminator )delim" from the delimiter between the quote and '('. Quotes and comment
  // signs inside the raw body are then never read as code.
  auto skipRaw = [&](size_t p) {  // p at the opening quote of R"delim(
    size_t open = source.find('(', p);
    if (open == std::string::npos) return source.size();
    std::string close(1, ')');
    close.append(source, p + 1, open - p - 1) += '"';
    size_t end = source.find(close, open);
    end = end == std::string::npos ? source.size() : end + close.size();
    for (size_t k = p; k < end; ++k) line += source[k] == '\n';
    return end;
  };
  std::string body;
  while (i < source.size()) {
    char c = source[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (source.compare(i, 2, "//") == 0 || source.compare(i, 2, "/*") == 0) {
      i = skipSpaceAndComments(i);
    } else if (c == '"' || c == '\'') {
      // A quote right after 'R' opens a raw literal. That covers R, LR, u8R and the like, since
      // only the character before the quote is checked.
      if (c == '"' && i > 0 && source[i - 1] == 'R') {
        i = skipRaw(i);
      } else {
        // Narrow and character literals are stepped over whole, so a call written inside a string,
        // as in test line f, is not picked up.
        i = readQuoted(i, c, body);
      }
    } else if (isIdent(c)) {
      size_t start = i;
      while (i < source.size() && isIdent(source[i])) ++i;
      const std::string word = source.substr(start, i - start);
      bool wanted = false;
      for (const char* f : kFunctions) wanted = wanted || word == f;
      // A name after '.' or '->' is a member call of some other object and is skipped.
      if (!wanted || (start > 0 && (source[start - 1] == '.' || source[start - 1] == '>'))) continue;
      size_t p = skipSpaceAndComments(i);
      if (p >= source.size() || source[p] != '(') continue;
      const size_t callLine = line;
      p = skipSpaceAndComments(p + 1);
      std::wstring key;
      bool any = false;
      bool ok = true;
      // Joins adjacent L"..." pieces, which may have comments or line breaks between them. Each
      // piece is decoded separately before it is appended.
      while (p + 1 < source.size() && source[p] == 'L' && source[p + 1] == '"') {
        p = readQuoted(p + 1, '"', body);
        std::wstring part;
        if (!DecodeLiteral(body, part)) ok = false;
        key += part;
        any = true;
        p = skipSpaceAndComments(p);
      }
      // A first argument that is not a wide literal, such as a variable, gives no key to check.
      if (!any) continue;
      // A malformed literal is reported as a problem, but its partly decoded key is still recorded
      // and will usually fail the table check too.
      if (!ok && problems) problems->push_back(word + " at line " + std::to_string(callLine));
      found.push_back({word, key, callLine});
      // Scanning resumes after the literals, so their bodies are not scanned again as code.
      i = p;
    } else {
      ++i;
    }
  }
  return found;
}

// The set of every key in the message table, so each found key costs one lookup.
std::set<std::wstring> TableKeys() {
  std::set<std::wstring> keys;
  for (size_t i = 0; i < MessageRowCount; ++i) keys.insert(MessageRows[i].key);
  return keys;
}

}  // namespace

// The source holds nine candidate spots. A call inside a // comment, a call with a variable
// argument, a call inside a block comment and a call inside a narrow string must all be skipped,
// which leaves five keys.
TEST(SourceKeys, ScannerReadsLiteralKeys) {
  const std::string source =
      "// GetMessageText(L\"in a comment\")\n"
      "auto a = GetMessageText(L\"エラー\");\n"
      "auto b = GetMessageTextW( L\"行 %d 】\" );\n"
      "auto c = MessageF(L\"マップEv \" L\"%d \", 5);\n"
      "auto d = GetMessageText(L\"\\u30a8\\x30e9\\u30fc\\r\\n\\\\v[\\\"\");\n"
      "auto e = GetMessageText(key);  /* GetMessageText(L\"x\") */\n"
      "auto f = \"GetMessageText(L\\\"not code\\\")\";\n"
      "auto g = GetMessageText(L\"デバッグ \" // note\n"
      "    L\"x\");\n";
  std::vector<std::string> problems;
  const auto keys = ScanForKeys(source, &problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].function, "GetMessageText");
  EXPECT_EQ(keys[0].key, L"エラー");
  EXPECT_EQ(keys[0].line, 2u);
  EXPECT_EQ(keys[1].function, "GetMessageTextW");
  EXPECT_EQ(keys[1].key, L"行 %d 】");
  EXPECT_EQ(keys[2].function, "MessageF");
  EXPECT_EQ(keys[2].key, L"マップEv %d ");
  EXPECT_EQ(keys[3].key, L"エラー\r\n\\v[\"");
  EXPECT_EQ(keys[4].key, L"デバッグ x");
  EXPECT_EQ(keys[4].line, 8u);

  const std::set<std::wstring> table = TableKeys();
  EXPECT_TRUE(table.count(keys[0].key));
  EXPECT_TRUE(table.count(keys[2].key));
  // "デバッグ x" was built from two joined pieces and is not a table key, which is how a misspelt or
  // mis-joined key fails the real scan.
  EXPECT_FALSE(table.count(keys[4].key));  // a misspelt key is caught
}

TEST(SourceKeys, EveryLiteralKeyInTheSourcesIsInTheTable) {
  namespace fs = std::filesystem;
  // PLAYER_SOURCE_DIR comes from the build. The assertion stops the test before the walk if that
  // directory is wrong.
  const fs::path root = fs::path(PLAYER_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(root)) << root;
  const std::set<std::wstring> table = TableKeys();
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc" && ext != ".inc") continue;
    // The file is read in binary mode, so bytes and line endings reach the scanner unchanged and
    // UTF-8 keys decode exactly.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++files;
    std::vector<std::string> problems;
    for (const FoundKey& k : ScanForKeys(text.str(), &problems)) {
      EXPECT_TRUE(table.count(k.key)) << entry.path().string() << ":" << k.line << ": " << k.function
                                      << " key is not in the message table";
    }
    // Malformed literals fail the test separately from unknown keys, naming the function and line
    // for each.
    for (const std::string& p : problems) ADD_FAILURE() << entry.path().string() << ": bad literal in " << p;
  }
  // Guards against a walk that found no files at all, which would otherwise pass without checking
  // anything.
  EXPECT_GT(files, 0u);
}

namespace {

// The narrow string literals of a source that hold bytes beyond ASCII, by line: engine texts
// written that way would reach the player without the message table.
std::vector<size_t> NarrowNonAsciiLiterals(const std::string& source) {
  // Uses the same comment, escape and line-counting walk as ScanForKeys, but only notes
  // double-quoted literals without a wide prefix whose bytes reach 0x80 or above.
  std::vector<size_t> lines;
  size_t line = 1;
  auto isIdent = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (source.compare(i, 2, "//") == 0) {
      while (i < source.size() && source[i] != '\n') ++i;
    } else if (source.compare(i, 2, "/*") == 0) {
      const size_t end = std::min(source.size(), source.find("*/", i + 2) == std::string::npos
                                                     ? source.size()
                                                     : source.find("*/", i + 2) + 2);
      for (size_t k = i; k < end; ++k) line += source[k] == '\n';
      i = end;
    } else if (c == '"' || c == '\'') {
      // The literal's prefix: L, u, U or u8 make it no narrow text.
      size_t start = i;
      while (start > 0 && isIdent(source[start - 1])) --start;
      const std::string prefix = source.substr(start, i - start);
      const bool wide = prefix == "L" || prefix == "u" || prefix == "U" || prefix == "LR" || prefix == "uR";
      const size_t open = i++;
      bool beyondAscii = false;
      while (i < source.size() && source[i] != c && source[i] != '\n') {
        // A backslash skips the character after it, so an escaped quote or backslash neither ends
        // the literal nor counts as non-ASCII.
        if (source[i] == '\\') ++i;
        else if (static_cast<unsigned char>(source[i]) >= 0x80) beyondAscii = true;
        ++i;
      }
      ++i;
      // Character literals are walked over the same way but never reported, because only '"' is
      // accepted here.
      if (c == '"' && beyondAscii && !wide) lines.push_back(line);
      (void)open;
    } else {
      ++i;
    }
  }
  return lines;
}

}  // namespace

TEST(SourceKeys, TheScannerFindsNarrowLiteralsBeyondAscii) {
  const std::string source =
      "// \"コメント\"\n"
      "auto a = L\"エラー\";\n"
      "auto b = \"エラー\";\n"
      "/* \"x\" */ auto c = \"plain\\\"\", d = GetMessageText(L\"エ\");\n"
      "char e = 'x'; auto f = \"\\\\\" \"ラ\";\n";
  EXPECT_EQ(NarrowNonAsciiLiterals(source), (std::vector<size_t>{3, 5}));
}

// Engine texts are written as wide keys and looked up; narrow literals beyond ASCII are only
// the face names of the font tables, the debug window's own dialog texts and the download's
// copy-failure report, which is shown as it stands in every language.
TEST(SourceKeys, NoEngineTextIsANarrowJapaneseLiteral) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(PLAYER_SOURCE_DIR) / "src";
  const std::set<std::string> faceNamesAndDialog = {"platform/dx_font.cpp", "text/font_settings.cpp",
                                                    "foundation/debug_window.cpp",
                                                    "sound_input/download_worker.cpp"};
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    // generic_string uses '/' on every platform, so the paths in the set and the "messages/"
    // prefix match wherever the tests run.
    const std::string relative = fs::relative(entry.path(), root).generic_string();
    // Files under messages/ hold the table's Japanese keys and texts and are exempt, as are the
    // four listed files.
    if (relative.rfind("messages/", 0) == 0 || faceNamesAndDialog.count(relative)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (size_t line : NarrowNonAsciiLiterals(text.str()))
      ADD_FAILURE() << relative << ":" << line << ": a narrow literal beyond ASCII; look the text up instead";
  }
}
