// PCRE2 (32-bit code units, one per wide character) behind the whole-text match, the
// search for every match and the replacement.
#define PCRE2_CODE_UNIT_WIDTH 32
#include "interpreter/regex_match.h"

#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/text_encoding.h"

// Wide text goes to PCRE2 without conversion, so the build stops where wchar_t is not 32 bits.
static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR32), "wide text is handed to PCRE2 as it is");

namespace {

constexpr uint32_t kMatchLimit = 10000000;   // backtracking steps of one match
constexpr uint32_t kDepthLimit = 10000;      // nested backtracking frames (interpreter)
constexpr PCRE2_SIZE kHeapLimitKiB = 65536;  // the interpreter's backtracking memory
// The largest JIT stack, 1 << 20 = 1048576 bytes; it starts at 32 KiB.
constexpr PCRE2_SIZE kJitStackMax = 1 << 20;
// Once 32 compiled patterns are kept, the whole cache is emptied before the next one is added.
constexpr size_t kKeptPatterns = 32;

// Turns a PCRE2 error code into UTF-8 text. A negative length from the library, such as for an
// unknown code, gives an empty text.
std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, 256);
  std::wstring wide;
  for (int i = 0; i < n && n > 0; ++i) wide.push_back(static_cast<wchar_t>(buffer[i]));
  return WstringToUtf8Safe(wide);
}

// Owns one compiled pattern; error holds the library's text when compiling failed and code is
// null.
struct Compiled {
  pcre2_code* code = nullptr;
  std::string error;
  ~Compiled() { pcre2_code_free(code); }
};

// The single shared matcher: the mutex guards the cache, the match context and the JIT stack,
// which every match uses.
struct Matcher {
  std::mutex lock;
  std::unordered_map<std::wstring, std::unique_ptr<Compiled>> kept;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jitStack = nullptr;

  Matcher() {
    context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, kMatchLimit);
    pcre2_set_depth_limit(context, kDepthLimit);
    pcre2_set_heap_limit(context, kHeapLimitKiB);
    jitStack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
    // If the JIT stack cannot be made, the context keeps the library's default JIT stack.
    if (jitStack) pcre2_jit_stack_assign(context, nullptr, jitStack);
  }
  ~Matcher() {
    kept.clear();
    pcre2_jit_stack_free(jitStack);
    pcre2_match_context_free(context);
  }

  // anchored: the whole text must match (the condition); else a search.
  Compiled& Compile(const std::wstring& pattern, bool anchored) {
    // The prefix keeps the anchored and search compilations of the same pattern as separate
    // entries.
    const std::wstring key = (anchored ? L"A" : L"S") + pattern;
    auto found = kept.find(key);
    if (found != kept.end()) return *found->second;
    // Emptying the cache frees every earlier Compiled, so a returned reference is used only under
    // the lock, within one call.
    if (kept.size() >= kKeptPatterns) kept.clear();
    auto compiled = std::make_unique<Compiled>();
    int error = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                       PCRE2_DOLLAR_ENDONLY;
    // ANCHORED and ENDANCHORED together make a match cover the whole text.
    if (anchored) options |= PCRE2_ANCHORED | PCRE2_ENDANCHORED;
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                                   &offset, nullptr);
    // A failed compilation is kept too, so the same bad pattern reports its error again without
    // being compiled again.
    if (!compiled->code) compiled->error = ErrorText(error);
    else pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);  // without JIT the interpreter runs
    return *kept.emplace(key, std::move(compiled)).first->second;
  }
};

Matcher& TheMatcher() {
  static Matcher matcher;
  return matcher;
}

}  // namespace

RegexResult MatchWholeText(const std::wstring& pattern, const std::wstring& text) {
  Matcher& m = TheMatcher();
  std::lock_guard<std::mutex> guard(m.lock);
  Compiled& compiled = m.Compile(pattern, true);
  if (!compiled.code) return {RegexOutcome::kBadPattern, compiled.error};
  // The match data is sized from the pattern and freed before any return below.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled.code, nullptr);
  if (!data) return {RegexOutcome::kLimit, ErrorText(PCRE2_ERROR_NOMEMORY)};
  const int rc = pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data,
                             m.context);
  pcre2_match_data_free(data);
  // Any rc of 0 or more is a match, including 0, which only means the offset vector was too small.
  if (rc >= 0) return {RegexOutcome::kMatch, ""};
  if (rc == PCRE2_ERROR_NOMATCH) return {RegexOutcome::kNoMatch, ""};
  // Any other negative code, such as a match, depth or heap limit, is reported as kLimit with the
  // library's text.
  return {RegexOutcome::kLimit, ErrorText(rc)};
}

RegexMatches SearchAllMatches(const std::wstring& pattern, const std::wstring& text) {
  RegexMatches found;
  Matcher& m = TheMatcher();
  std::lock_guard<std::mutex> guard(m.lock);
  Compiled& compiled = m.Compile(pattern, false);
  if (!compiled.code) {
    found.result = {RegexOutcome::kBadPattern, compiled.error};
    return found;
  }
  uint32_t captures = 0;
  pcre2_pattern_info(compiled.code, PCRE2_INFO_CAPTURECOUNT, &captures);
  found.groupCount = captures;
  std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
      pcre2_match_data_create_from_pattern(compiled.code, nullptr), pcre2_match_data_free);
  if (!data) {
    found.result = {RegexOutcome::kLimit, ErrorText(PCRE2_ERROR_NOMEMORY)};
    return found;
  }
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  size_t start = 0;
  // Using <= allows one last attempt at the very end, so an empty match there is found.
  while (start <= text.size()) {
    const int rc = pcre2_match(compiled.code, subject, text.size(), start, 0, data.get(), m.context);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) {
      found.result = {RegexOutcome::kLimit, ErrorText(rc)};
      return found;
    }
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data.get());
    for (size_t g = 0; g <= captures; ++g) {
      // rc counts the pairs that were set; groups from rc on, or unset ones, are stored as
      // npos..npos.
      const bool set = g < static_cast<size_t>(rc) && vector[2 * g] != PCRE2_UNSET;
      found.offsets.push_back(set ? vector[2 * g] : std::wstring::npos);
      found.offsets.push_back(set ? vector[2 * g + 1] : std::wstring::npos);
    }
    const size_t begin = vector[0];
    const size_t end = vector[1];
    // A match never ends before its start here (no \K over a lookahead counts back), but
    // the search must move on whatever the library answers.
    start = end > begin ? end : std::max(start, end) + 1;
  }
  found.result.outcome = found.offsets.empty() ? RegexOutcome::kNoMatch : RegexOutcome::kMatch;
  return found;
}

void AppendReplacement(const std::wstring& format, const std::wstring& text, const RegexMatches& matches,
                       size_t match, std::wstring& out) {
  const auto group = [&](size_t g) {
    const size_t b = matches.Begin(match, g);
    const size_t e = matches.End(match, g);
    // Appends only a set group whose bounds lie inside the text, so an unset group adds nothing.
    if (b != std::wstring::npos && e != std::wstring::npos && b <= e && e <= text.size()) out.append(text, b, e - b);
  };
  const auto digit = [&](size_t at) { return at < format.size() && format[at] >= L'0' && format[at] <= L'9'; };
  for (size_t i = 0; i < format.size(); ++i) {
    const wchar_t c = format[i];
    // A '$' at the very end of the format is copied as it is.
    if (c != L'$' || i + 1 >= format.size()) {
      out.push_back(c);
      continue;
    }
    const wchar_t next = format[i + 1];
    if (next == L'$') {
      out.push_back(L'$');
      ++i;
    } else if (next == L'&') {
      group(0);
      ++i;
    } else if (next == L'`') {
      // The text before the match is clamped to the text's size.
      const size_t b = std::min(matches.Begin(match, 0), text.size());
      out.append(text, 0, b);
      ++i;
    } else if (next == L'\'') {
      const size_t e = std::min(matches.End(match, 0), text.size());
      out.append(text, e, std::wstring::npos);
      ++i;
    } else if (digit(i + 1)) {
      const size_t one = static_cast<size_t>(format[i + 1] - L'0');
      if (digit(i + 2)) {
        // Two digits win when they name an existing group. With 12 groups, "$12" is group 12; with
        // 3 groups, "$12" is group 1 followed by a literal "2".
        const size_t two = one * 10 + static_cast<size_t>(format[i + 2] - L'0');
        if (two >= 1 && two <= matches.groupCount) {
          group(two);
          i += 2;
          continue;
        }
      }
      if (one >= 1 && one <= matches.groupCount) {
        group(one);
        ++i;
      } else {
        // Only the '$' is written here; the digit is copied on the next pass.
        out.push_back(c);  // "$0" or a group the pattern lacks: as written
      }
    } else {
      // For any other character after '$', the '$' stays and that character is handled on the next
      // pass.
      out.push_back(c);
    }
  }
}

RegexResult ReplaceAllMatches(const std::wstring& pattern, const std::wstring& text, const std::wstring& format,
                              std::wstring& out) {
  const RegexMatches matches = SearchAllMatches(pattern, text);
  // kNoMatch goes on; with no matches the loop is skipped and the whole text is copied.
  if (matches.result.outcome == RegexOutcome::kBadPattern || matches.result.outcome == RegexOutcome::kLimit) {
    out = text;
    return matches.result;
  }
  out.clear();
  // One allocation for the usual case: the text with some room for longer replacements.
  out.reserve(text.size() + text.size() / 4 + 16);
  size_t copied = 0;
  for (size_t k = 0; k < matches.Count(); ++k) {
    const size_t b = std::min(matches.Begin(k, 0), text.size());
    // Copies the unmatched gap between the last copied point and this match.
    if (b > copied) out.append(text, copied, b - copied);
    AppendReplacement(format, text, matches, k, out);
    // copied never moves backwards, so overlapping or out-of-range ends cannot copy text twice.
    copied = std::max(copied, std::min(matches.End(k, 0), text.size()));
  }
  // Appends the tail after the last match, or the whole text when there was none.
  out.append(text, copied, std::wstring::npos);
  return matches.result;
}
