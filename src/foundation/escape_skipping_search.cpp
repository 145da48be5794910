// The search that steps over encoded text codes, and the replace and erase built on it, each
// one pass over the text.
//
// A text is walked from the place a search starts: a byte 0x01 opens a sequence whose
// length byte L follows; the L + 1 bytes from the 0x01 on are the sequence (a length byte 0
// is itself plain text again). A match may start at any plain byte and run on into a
// sequence, but never start inside one. The pattern is matched by its prefix function
// (Knuth-Morris-Pratt), so no byte is looked at more than a bounded number of times; the
// runs of bytes that can begin nothing are passed by memchr.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/string_helpers.h"
#include "foundation/text_codes.h"

namespace {

// Where the walk stands before a byte: on plain text, inside a sequence with that many
// bytes of it still to come (1 to 254), or on the length byte of a sequence just opened.
constexpr unsigned char kPlain = 0;
constexpr unsigned char kOnLengthByte = 255;

unsigned char WalkOver(unsigned char walk, unsigned char b) {
  if (walk == kPlain) return b == TextCode::kEscapeByte ? kOnLengthByte : kPlain;
  if (walk == kOnLengthByte) return b <= 1 ? kPlain : static_cast<unsigned char>(b - 1);
  return static_cast<unsigned char>(walk - 1);
}

// Whether a match may start at the byte b that the walk stands before: on plain text, or on
// a length byte 0 (a sequence of the 0x01 alone, which leaves the 0 plain).
bool MayStart(unsigned char walk, unsigned char b) { return walk == kPlain || (walk == kOnLengthByte && b == 0); }

// How far the escape search looks ahead at once, so that one search near the start of a long
// text without codes does not read all of it.
constexpr size_t kEscapeLookAhead = size_t{64} << 10;

class EscapeSkippingSearch {
 public:
  EscapeSkippingSearch(const std::string& text, const std::string& pattern)
      : text_(text),
        pattern_(pattern),
        // Long patterns and patterns that begin with 0x01 are looked for plainly, codes or not.
        plain_(pattern.size() > 3 || static_cast<unsigned char>(pattern[0]) == TextCode::kEscapeByte),
        border_(pattern.size() + 1, 0) {
    for (size_t k = 1, b = 0; k < pattern_.size(); ++k) {
      while (b > 0 && pattern_[k] != pattern_[b]) b = border_[b];
      if (pattern_[k] == pattern_[b]) ++b;
      border_[k + 1] = b;
    }
  }

  bool Plain() const { return plain_; }

  // The matched length after byte b, from the matched length `matched` (below the size).
  size_t Match(size_t matched, char b) const {
    while (matched > 0 && pattern_[matched] != b) matched = border_[matched];
    return pattern_[matched] == b ? matched + 1 : matched;
  }
  // The matched length from which the search goes on after a whole match that does not count.
  size_t AfterWholeMatch() const { return border_[pattern_.size()]; }
  // The matched length at the end of `tail`, the bytes before it not counting.
  size_t MatchedAtEnd(std::string_view tail) const {
    size_t matched = 0;
    for (const char b : tail) {
      matched = Match(matched, b);
      if (matched == pattern_.size()) matched = AfterWholeMatch();
    }
    return matched;
  }

  // The first place at or after `at` where a match or a sequence may begin (the pattern's
  // first byte, or 0x01 where codes are stepped over), or a place up to which neither is; at
  // most the text's size. The places found are kept, as searches only move forward.
  size_t NextCandidate(size_t at) {
    const size_t size = text_.size();
    if (at >= size) return size;
    if (nextFirst_ == kUnknown || nextFirst_ < at) nextFirst_ = Find(pattern_[0], at, size);
    if (plain_) return nextFirst_;
    if (nextEscape_ == kUnknown || nextEscape_ < at)
      nextEscape_ = Find(static_cast<char>(TextCode::kEscapeByte), at, std::min(size, at + kEscapeLookAhead));
    return std::min(nextFirst_, nextEscape_);
  }

  // The first match at or after `from`, the walk starting afresh there, or npos.
  size_t Next(size_t from) {
    const size_t n = pattern_.size();
    const size_t size = text_.size();
    size_t matched = 0;
    unsigned char walk = kPlain;
    uint32_t starts = 0;  // bit k: a match may start k bytes back
    for (size_t at = from; at < size; ++at) {
      if (matched == 0 && walk == kPlain) {
        at = NextCandidate(at);
        if (at >= size) break;
      }
      const char b = text_[at];
      if (!plain_) {
        starts = (starts << 1) | (MayStart(walk, static_cast<unsigned char>(b)) ? 1u : 0u);
        walk = WalkOver(walk, static_cast<unsigned char>(b));
      }
      matched = Match(matched, b);
      if (matched == n) {
        if (plain_ || ((starts >> (n - 1)) & 1u)) return at + 1 - n;
        matched = AfterWholeMatch();
      }
    }
    return std::string::npos;
  }

 private:
  // The first byte c in [from, to), else `to`.
  size_t Find(char c, size_t from, size_t to) const {
    const void* hit = std::memchr(text_.data() + from, c, to - from);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text_.data()) : to;
  }

  const std::string& text_;
  const std::string& pattern_;
  const bool plain_;
  std::vector<size_t> border_;  // border_[k]: the longest proper border of the pattern's first k bytes
  static constexpr size_t kUnknown = std::string::npos;
  size_t nextFirst_ = kUnknown;   // the pattern's first byte, from the last place looked on
  size_t nextEscape_ = kUnknown;  // 0x01, or the end of the stretch looked through without one
};

}  // namespace

size_t FindSkippingEscapes(const std::string& text, size_t start, std::string pattern) {
  if (pattern.empty()) return std::string::npos;
  return EscapeSkippingSearch(text, pattern).Next(start);
}

std::string ReplaceSkippingEscapes(std::string text, const std::string& pattern, const std::string& replacement) {
  if (pattern.empty()) return text;
  EscapeSkippingSearch search(text, pattern);
  size_t at = search.Next(0);
  if (at == std::string::npos) return text;
  if (replacement.size() <= pattern.size()) {
    // The result is written over the text itself, never past the place the search reads.
    char* const bytes = text.data();
    size_t written = at;
    size_t copied = at;
    for (; at != std::string::npos; at = search.Next(copied)) {
      std::memmove(bytes + written, bytes + copied, at - copied);
      written += at - copied;
      std::memcpy(bytes + written, replacement.data(), replacement.size());
      written += replacement.size();
      copied = at + pattern.size();
    }
    std::memmove(bytes + written, bytes + copied, text.size() - copied);
    text.resize(written + (text.size() - copied));
    return text;
  }
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t copied = 0;
  for (; at != std::string::npos; at = search.Next(copied)) {
    out.append(text, copied, at - copied);
    out += replacement;
    copied = at + pattern.size();
  }
  out.append(text, copied, std::string::npos);
  return out;
}

// The kept text is built up at the front; every time its end completes a match that counts,
// the match is taken off again. What stays before the end never holds a match (a match found first from
// the start is the one that ends first), so this erases what repeated searches from the start
// would, in one pass.
std::string EraseSkippingEscapes(std::string text, const std::string& pattern) {
  if (pattern.empty()) return text;
  EscapeSkippingSearch search(text, pattern);
  const size_t n = pattern.size();
  // Where the walk stands after each byte kept, for a text with codes (the walk of one
  // without them stays on plain text).
  const bool walked = !search.Plain() && text.find(static_cast<char>(TextCode::kEscapeByte)) != std::string::npos;
  std::vector<unsigned char> walks;
  if (walked) walks.reserve(text.size());
  // The kept bytes are written over the text itself: never past the place being read.
  char* const bytes = text.data();
  const size_t size = text.size();
  size_t kept = 0;
  size_t matched = 0;
  unsigned char walk = kPlain;
  for (size_t at = 0; at < size; ++at) {
    if (matched == 0 && walk == kPlain) {
      const size_t next = search.NextCandidate(at);
      if (kept != at) std::memmove(bytes + kept, bytes + at, next - at);
      kept += next - at;
      if (walked) walks.resize(walks.size() + (next - at), kPlain);
      at = next;
      if (at >= size) break;
    }
    const char b = bytes[at];
    bytes[kept++] = b;
    if (walked) {
      walk = WalkOver(walk, static_cast<unsigned char>(b));
      walks.push_back(walk);
    }
    matched = search.Match(matched, b);
    if (matched < n) continue;
    const size_t start = kept - n;
    const unsigned char before = start == 0 || !walked ? kPlain : walks[start - 1];
    if (!MayStart(before, static_cast<unsigned char>(bytes[start]))) {
      matched = search.AfterWholeMatch();
      continue;
    }
    kept = start;
    if (walked) walks.resize(start);
    walk = before;
    const size_t tail = std::min(start, n - 1);
    matched = search.MatchedAtEnd(std::string_view(bytes + start - tail, tail));
  }
  text.resize(kept);
  return text;
}
