#include "interpreter/string_set_form.h"

#include "foundation/game_files.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/speedup.h"
#include "interpreter/string_command.h"

namespace {

constexpr int32_t kStringVariableFirst = 3000000;
constexpr int32_t kStringVariableLast = 3999999;
// Flags that do not touch a set from a literal: the keyboard source's two options.
constexpr int32_t kIgnoredFlags = 0x1000 | 0x2000;
// The longest text of a number a code is replaced by: "-2147483648".
constexpr size_t kMostNumberBytes = 11;

}  // namespace

bool DecodeStringSetForm(const EventCommand& c, StringSetForm& out) {
  if (TestPlayFlag != 0 || c.args.size() < 3) return false;
  // Source 0 (the literal), operation 0 (set), a direct target.
  if ((c.args[2] & ~kIgnoredFlags) != 0 || (c.args[2] & kStringOpMask) != 0) return false;
  const int32_t target = c.args[1];
  if (target < kStringVariableFirst || target > kStringVariableLast) return false;
  static const std::string kEmpty;
  out.text = c.strings.empty() ? &kEmpty : &c.strings[0];
  if (!ParsePlainVariableText(*out.text, out.parsed)) return false;
  out.target = static_cast<uint32_t>(target - kStringVariableFirst);
  return true;
}

bool PerformStringSetForm(const StringSetForm& form) {
  Game_Variables& store = LiveVariables;
  // Older game data expands the stored text a second time, which gives a built text back
  // as it is (plain_variable_text.h).
  if (form.target >= store.stringVariables.size() || !store.unexpandedStrings.empty() ||
      store.GetSystemVariable(kStringPostponeModeVariable) != 0)
    return false;
  int32_t values[PlainVariableText::kMaxCodes];
  for (uint32_t k = 0; k < form.parsed.count; ++k) {
    const int32_t* cell = ResolveCell(VariableSetId<int32_t>(0, form.parsed.codes[k].variable));
    if (!cell) return false;
    values[k] = *cell;
  }
  // The text is built in the slot's memory, which is let go first where it is over twice
  // what the text can take: a slot does not keep a long text's room.
  std::string& slot = store.stringVariables[form.target];
  if (slot.capacity() / 2 > form.text->size() + form.parsed.count * kMostNumberBytes) std::string().swap(slot);
  BuildPlainVariableText(*form.text, form.parsed, values, slot);
  // Every access of the general command uses up the store's map override.
  store.mapOverride = -1;
  return true;
}
