// The parameter syntax every hidden code shares: numbers at a position or after a key,
// the tail after the first ">>", and XY-array names cut at "/" or ">>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The decimal number at pos: leading spaces skipped, an optional sign, the digits that
// follow, stopping at the first other byte; no digits give 0; limited to the int32 range.
// A position past the end reads 0.
int32_t HiddenNumberAt(std::string_view text, size_t pos);
// The number after the first occurrence of key at or after from; fallback when the key is
// not there.
int32_t HiddenKeyNumber(std::string_view text, std::string_view key, int32_t fallback, size_t from = 0);
// True when key occurs at or after from (a flag such as "/HALF").
bool HiddenHasKey(std::string_view text, std::string_view key, size_t from = 0);
// Everything after the first ">>" of the text; empty when there is none.
std::string HiddenTail(std::string_view text);
// The value after the first occurrence of key (at or after from), cut at the first "/" or
// ">>" that follows it; empty when the key is not there.
std::string HiddenKeyName(std::string_view text, std::string_view key, size_t from = 0);
