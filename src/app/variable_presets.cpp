/*
 * Parses --variable ID=VALUE arguments into presets and writes them into the live variable store.
 */
#include "app/variable_presets.h"

#include <cerrno>
#include <cstdlib>

#include "gamedata/variables.h"

bool ParseInt32(const std::string& text, int32_t* out) {
  // Eleven characters hold the longest int32 text, "-2147483648"; longer text is refused before
  // strtoll.
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

bool ParseVariablePreset(const std::string& text, VariablePreset* out) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  VariablePreset p;
  // Splits at the first '=' and only the id must be non-negative, so "5=-3" passes and "-5=3"
  // fails.
  if (!ParseInt32(text.substr(0, eq), &p.id) || p.id < 0 || !ParseInt32(text.substr(eq + 1), &p.value)) return false;
  *out = p;
  return true;
}

void ApplyVariablePresets(const std::vector<VariablePreset>& presets) {
  for (const VariablePreset& p : presets) LiveVariables.SetVariable(p.id, p.value);
}
