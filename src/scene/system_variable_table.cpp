// The table of system variables: which family reads and writes each number. Numbers
// outside the table ignore writes and read -1.
#include <array>
#include <cstdint>

#include "gamedata/system_links.h"
#include "scene/system_value_effects.h"
#include "scene/system_variable_families.h"

namespace {

// first and last are both inclusive.
struct Range {
  int first;
  int last;
  const SystemVariableFamily* family;
};

// Ranges do not overlap. Numbers left out of every range keep a null entry and fall outside the
// table: 34, 38, 58, 86, 92, 103, 106, 107, 109, 124, 126, 128, 133, 139, 141, 142, 144, 145, 147,
// 149 and 151 to 154.
constexpr Range kRanges[] = {
    {0, 11, &kSlotVariables},     {12, 13, &kGameVariables},    {14, 19, &kSlotVariables},
    {20, 20, &kGameVariables},    {21, 28, &kSlotVariables},    {29, 33, &kClockVariables},
    {35, 35, &kMapVariables},     {36, 37, &kSlotVariables},    {39, 42, &kSlotVariables},
    {43, 48, &kGameVariables},    {49, 50, &kSlotVariables},    {51, 51, &kGameVariables},
    {52, 57, &kInputVariables},   {59, 60, &kSlotVariables},    {61, 61, &kMapVariables},
    {62, 65, &kSlotVariables},    {66, 66, &kMapVariables},     {67, 68, &kSlotVariables},
    {69, 72, &kInputVariables},   {73, 73, &kSlotVariables},    {74, 74, &kInputVariables},
    {75, 83, &kClockVariables},   {84, 85, &kWindowVariables},  {87, 91, &kSlotVariables},
    {93, 101, &kSoundVariables},  {102, 102, &kSlotVariables},  {104, 105, &kMapVariables},
    {108, 108, &kClockVariables}, {110, 110, &kGameVariables},  {111, 111, &kWindowVariables},
    {112, 115, &kGameVariables},  {116, 117, &kWindowVariables}, {118, 118, &kGameVariables},
    {119, 119, &kWindowVariables}, {120, 120, &kGameVariables}, {121, 123, &kSlotVariables},
    {125, 125, &kSlotVariables},  {127, 127, &kSlotVariables},  {129, 132, &kSlotVariables},
    {134, 135, &kSlotVariables},  {136, 138, &kWindowVariables}, {140, 140, &kWindowVariables},
    {143, 143, &kGameVariables},  {146, 146, &kSlotVariables},  {148, 148, &kGameVariables},
    {150, 150, &kGameVariables},  {155, 159, &kGameVariables},
};

// One past the highest number, 159. A range reaching 160 would index past the array, which the
// constant evaluation of kTable rejects.
constexpr int kNumbers = 160;

constexpr std::array<const SystemVariableFamily*, kNumbers> BuildTable() {
  // Value-initialized, so every entry not set by a range is null.
  std::array<const SystemVariableFamily*, kNumbers> table{};
  for (const Range& r : kRanges)
    for (int n = r.first; n <= r.last; ++n) table[static_cast<size_t>(n)] = r.family;
  return table;
}

constexpr std::array<const SystemVariableFamily*, kNumbers> kTable = BuildTable();

const SystemVariableFamily* FamilyOf(int n) {
  // Negative numbers and numbers of 160 or more get null, like the gaps.
  return n >= 0 && n < kNumbers ? kTable[static_cast<size_t>(n)] : nullptr;
}

}  // namespace

void WriteSystemValue(const SystemValueTarget& t, int n, int32_t v) {
  if (const SystemVariableFamily* family = FamilyOf(n)) family->write(t, n, v);
}

int32_t ReadSystemValue(const SystemValueTarget& t, int n) {
  const SystemVariableFamily* family = FamilyOf(n);
  // Unknown numbers read -1. A real family's own default never comes into play for them.
  return family != nullptr ? family->read(t, n) : -1;
}

int32_t ReadSystemVariable(Game_Variables& store, int n) {
  Game_ScreenSound* rec = SystemRecordOf(store);
  SystemSlots* slots = SystemSlotsOf(store);
  // A store without its record or slots reads 0, not the -1 given for unknown numbers.
  return rec != nullptr && slots != nullptr ? ReadSystemValue({*rec, *slots}, n) : 0;
}

void WriteSystemVariable(Game_Variables& store, int n, int32_t v) {
  Game_ScreenSound* rec = SystemRecordOf(store);
  SystemSlots* slots = SystemSlotsOf(store);
  // Without both parts the write is dropped silently.
  if (rec != nullptr && slots != nullptr) WriteSystemValue({*rec, *slots}, n, v);
}
