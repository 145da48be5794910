// Regular expressions of the string condition and the string command: PCRE2 over wide
// text, with the behaviour of the ECMAScript grammar where the two differ (\u escapes,
// unset back-references match the empty text, "$" only at the very end). A match runs
// under PCRE2's match and depth limits, so a long text or a pattern that backtracks
// without end is reported as a limit instead of exhausting the stack.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class RegexOutcome { kMatch, kNoMatch, kBadPattern, kLimit };

struct RegexResult {
  RegexOutcome outcome = RegexOutcome::kNoMatch;
  std::string error;  // the library's description (bad pattern, limit), UTF-8
};

// Whether the whole text matches the pattern. A compiled pattern is kept for reuse while
// the same pattern text comes again.
RegexResult MatchWholeText(const std::wstring& pattern, const std::wstring& text);

// Every match of a search over the whole text: the offsets (in wide characters) of the
// match and of its groups, a group that took no part as npos..npos. After a match the next
// search starts at its end; after an empty match one character further on, so a search
// always ends.
struct RegexMatches {
  RegexResult result;      // kMatch when at least one match, else kNoMatch / kBadPattern / kLimit
  size_t groupCount = 0;   // capture groups of the pattern
  // Per match, (groupCount + 1) pairs of begin and end: the match first, then its groups.
  std::vector<size_t> offsets;

  size_t Count() const { return offsets.size() / ((groupCount + 1) * 2); }
  size_t Begin(size_t match, size_t group) const { return offsets[(match * (groupCount + 1) + group) * 2]; }
  size_t End(size_t match, size_t group) const { return offsets[(match * (groupCount + 1) + group) * 2 + 1]; }
};
RegexMatches SearchAllMatches(const std::wstring& pattern, const std::wstring& text);

// The text with every match replaced by the format expanded in the ECMAScript way: "$$" a
// dollar, "$&" the match, "$`" the text before it, "$'" the text after it, "$n" and "$nn"
// a group (an unset group the empty text; a number beyond the groups, or 0, stays as
// written). On a bad pattern or a limit the result says so and the text is answered whole.
RegexResult ReplaceAllMatches(const std::wstring& pattern, const std::wstring& text, const std::wstring& format,
                              std::wstring& out);
// One match's replacement (exposed for the tests and the fuzz target).
void AppendReplacement(const std::wstring& format, const std::wstring& text, const RegexMatches& matches,
                       size_t match, std::wstring& out);
