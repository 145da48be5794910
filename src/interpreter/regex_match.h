// Regular expressions of the string condition and the string command: PCRE2 over wide
// text, with the behaviour of the ECMAScript grammar where the two differ (\u escapes,
// unset back-references match the empty text, "$" only at the very end). A match runs
// under PCRE2's match and depth limits, so a long text or a pattern that backtracks
// without end is reported as a limit instead of exhausting the stack.
#pragma once

#include <string>

enum class RegexOutcome { kMatch, kNoMatch, kBadPattern, kLimit };

struct RegexResult {
  RegexOutcome outcome = RegexOutcome::kNoMatch;
  std::string error;  // the library's description (bad pattern, limit), UTF-8
};

// Whether the whole text matches the pattern. A compiled pattern is kept for reuse while
// the same pattern text comes again.
RegexResult MatchWholeText(const std::wstring& pattern, const std::wstring& text);
