/*
 * Turns a variable id into its kind, set and index by testing ranges in ascending order. Each test
 * bounds only the top of its range, because the earlier tests have already excluded lower ids. Ids
 * in gaps between ranges return the default kNone address.
 */
#include "gamedata/variable_id.h"

using namespace variable_id;

VariableAddress DecodeVariableId(int32_t id) {
  using K = VariableKind;
  // Negative ids are literals too.
  if (id < kLiteralBound) return {K::kLiteral, 0, id};
  if (id <= kMapSelfLast) {
    // Only the last digit is kept: 1100007 and 1100017 both give index 7.
    if (id >= kThisMapSelfFirst && id <= kThisMapSelfLast) return {K::kThisMapSelf, 0, id % 10};
    // For example, 1000253 gives event 25, variable 3.
    return {K::kMapSelf, (id % 100000) / 10, id % 10};
  }
  if (id <= kOldCommonSelfLast) return {K::kOldCommonSelf, 0, id - kOldCommonSelfFirst};
  if (id <= kThisCommonSelfLast) return {K::kThisCommonSelf, 0, id % 100};
  if (id < kVariableSetFirst) return {};
  if (id <= kVariableSetLast) {
    // For example, 2345678 gives set 3, index 45678.
    return {K::kVariableSet, (id - kVariableSetFirst) / kVariableSetStride, id % kVariableSetStride};
  }
  if (id <= kStringLast) return {K::kString, 0, id - kStringFirst};
  if (id < kRandomFirst) return {};
  if (id <= kRandomLast) return {K::kRandom, 0, id - kRandomFirst};
  if (id <= kSystemLast) return {K::kSystem, 0, id - kSystemFirst};
  // For example, 9100123 gives map event 12, item 3.
  if (id <= kEventInfoLast) return {K::kEventInfo, (id - kEventInfoFirst) / 10, id % 10};
  if (id <= kPartyInfoLast) return {K::kPartyInfo, (id - kPartyInfoFirst) / 10, id % 10};
  if (id <= kThisEventInfoLast) return {K::kThisEventInfo, 0, id % 10};
  if (id < kSystemStringFirst) return {};
  if (id <= kSystemStringLast) return {K::kSystemString, 0, id - kSystemStringFirst};
  if (id < kCommonSelfFirst) return {};
  // For example, 15012345 gives common event 123, index 45.
  if (id <= kCommonSelfLast) return {K::kCommonSelf, (id % 1000000) / 100, id % 100};
  if (id < kUserDatabaseFirst) return {};
  // The database ranges keep the whole offset; its type, data and field are split out elsewhere.
  if (id <= kUserDatabaseLast) return {K::kUserDatabase, 0, id - kUserDatabaseFirst};
  if (id <= kVariableDatabaseLast) return {K::kVariableDatabase, 0, id - kVariableDatabaseFirst};
  if (id < kSystemDatabaseFirst) return {};
  if (id <= kSystemDatabaseLast) return {K::kSystemDatabase, 0, id - kSystemDatabaseFirst};
  return {};
}
