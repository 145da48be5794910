// PCRE2 (32-bit code units, one per wide character) behind MatchWholeText.
#define PCRE2_CODE_UNIT_WIDTH 32
#include "interpreter/regex_match.h"

#include <pcre2.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/text_encoding.h"

static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR32), "wide text is handed to PCRE2 as it is");

namespace {

constexpr uint32_t kMatchLimit = 10000000;   // backtracking steps of one match
constexpr uint32_t kDepthLimit = 10000;      // nested backtracking frames (interpreter)
constexpr PCRE2_SIZE kHeapLimitKiB = 65536;  // the interpreter's backtracking memory
constexpr PCRE2_SIZE kJitStackMax = 1 << 20;
constexpr size_t kKeptPatterns = 32;

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, 256);
  std::wstring wide;
  for (int i = 0; i < n && n > 0; ++i) wide.push_back(static_cast<wchar_t>(buffer[i]));
  return WstringToUtf8Safe(wide);
}

struct Compiled {
  pcre2_code* code = nullptr;
  std::string error;
  ~Compiled() { pcre2_code_free(code); }
};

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
    if (jitStack) pcre2_jit_stack_assign(context, nullptr, jitStack);
  }
  ~Matcher() {
    kept.clear();
    pcre2_jit_stack_free(jitStack);
    pcre2_match_context_free(context);
  }

  Compiled& Compile(const std::wstring& pattern) {
    auto found = kept.find(pattern);
    if (found != kept.end()) return *found->second;
    if (kept.size() >= kKeptPatterns) kept.clear();
    auto compiled = std::make_unique<Compiled>();
    int error = 0;
    PCRE2_SIZE offset = 0;
    const uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                             PCRE2_DOLLAR_ENDONLY | PCRE2_ANCHORED | PCRE2_ENDANCHORED;
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                                   &offset, nullptr);
    if (!compiled->code) compiled->error = ErrorText(error);
    else pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);  // without JIT the interpreter runs
    return *kept.emplace(pattern, std::move(compiled)).first->second;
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
  Compiled& compiled = m.Compile(pattern);
  if (!compiled.code) return {RegexOutcome::kBadPattern, compiled.error};
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled.code, nullptr);
  if (!data) return {RegexOutcome::kLimit, ErrorText(PCRE2_ERROR_NOMEMORY)};
  const int rc = pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data,
                             m.context);
  pcre2_match_data_free(data);
  if (rc >= 0) return {RegexOutcome::kMatch, ""};
  if (rc == PCRE2_ERROR_NOMATCH) return {RegexOutcome::kNoMatch, ""};
  return {RegexOutcome::kLimit, ErrorText(rc)};
}
