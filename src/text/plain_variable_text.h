// A text whose only codes are "\v[" digits "]" (a status line, a menu entry), taken apart
// once: where each code stands and the variable it names. Such a text expands in one walk
// with nothing left to make literal; a command that sets it again and again keeps the
// parse and rebuilds only the numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PlainVariableText {
  static constexpr size_t kMaxCodes = 16;
  static constexpr size_t kMaxBytes = 4096;
  struct Code {
    uint32_t at;       // the backslash
    uint32_t end;      // one past the "]"
    int32_t variable;  // the normal variable of set 0 it names
  };
  Code codes[kMaxCodes];
  uint32_t count = 0;
};

// False, with `out` unusable, when the text holds any other code, a bracket form that is
// not digits, an encoded byte, a "<" or a carriage return, or is longer than kMaxBytes.
// A text it takes builds into one with no backslash, no carriage return and no "<" where
// a character begins: expanding that again gives it back unchanged.
bool ParsePlainVariableText(const std::string& text, PlainVariableText& out);

// Writes the text with each code replaced by its value (values[k] for codes[k]) into
// `out`, whose capacity it reuses.
void BuildPlainVariableText(const std::string& text, const PlainVariableText& parsed, const int32_t* values,
                            std::string& out);
