// The string command's commonest form taken apart once: a literal text whose only codes are
// "\v[n]" set into a string variable. The run loop performs it in place, writing the text
// into the variable's own buffer; anything it cannot do as the general command would goes
// back to that command.
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/records.h"
#include "text/plain_variable_text.h"

struct StringSetForm {
  const std::string* text = nullptr;  // the command's literal (the list holds it)
  PlainVariableText parsed;
  uint32_t target = 0;                // the string variable's number
};

// False when the command is no such set: another operation or source, an indirect target
// or one that is not a string variable, a text with other codes, or test play (whose
// value watch logs each store).
bool DecodeStringSetForm(const EventCommand& c, StringSetForm& out);
// Performs the set as the general command would; false, with nothing done, when the
// general command must run now: raw-text mode on, texts marked unexpanded, a target the
// store has not grown to yet, or a code naming a variable the store does not hold.
bool PerformStringSetForm(const StringSetForm& form);
