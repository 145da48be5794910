// The address map of a VariableId (see gamedata/variables.h): which range an id falls in,
// the set and index it names there, the ids of the ranges built from their parts, and the
// forms relative to the running event resolved against it.
#pragma once

#include <cstdint>

namespace variable_id {
constexpr int32_t kLiteralBound = 1000000;          // below: the number itself
constexpr int32_t kMapSelfFirst = 1000000;          // self variables of the map's events
constexpr int32_t kThisMapSelfFirst = 1100000;      // the running map event's self variable n
constexpr int32_t kThisMapSelfLast = 1199999;
constexpr int32_t kMapSelfLast = 1499999;
constexpr int32_t kOldCommonSelfFirst = 1500000;    // an old form, refused
constexpr int32_t kOldCommonSelfLast = 1599999;
constexpr int32_t kThisCommonSelfFirst = 1600000;   // the running common event's self variable n
constexpr int32_t kThisCommonSelfLast = 1699999;
constexpr int32_t kVariableSetFirst = 2000000;      // entry n of variable set s (0 normal)
constexpr int32_t kVariableSetLast = 2999999;
constexpr int32_t kVariableSetStride = 100000;
constexpr int32_t kStringFirst = 3000000;
constexpr int32_t kStringLast = 3999999;
constexpr int32_t kRandomFirst = 8000000;
constexpr int32_t kRandomLast = 8999999;
constexpr int32_t kSystemFirst = 9000000;
constexpr int32_t kSystemLast = 9099999;
constexpr int32_t kEventInfoFirst = 9100000;        // information k of map event e
constexpr int32_t kEventInfoLast = 9179999;
constexpr int32_t kPartyInfoFirst = 9180000;        // of the player (0) or party member m
constexpr int32_t kPartyInfoLast = 9189999;
constexpr int32_t kThisEventInfoFirst = 9190000;    // of the running map event
constexpr int32_t kThisEventInfoLast = 9199999;
constexpr int32_t kSystemStringFirst = 9900000;
constexpr int32_t kSystemStringLast = 9999999;
constexpr int32_t kCommonSelfFirst = 15000000;      // self variable n of common event c
constexpr int32_t kCommonSelfLast = 15999999;
constexpr int32_t kCommonSelfCount = 100;           // per common event; 5 to 9 hold texts
constexpr int32_t kUserDatabaseFirst = 1000000000;
constexpr int32_t kUserDatabaseLast = 1099999999;
constexpr int32_t kVariableDatabaseFirst = 1100000000;
constexpr int32_t kVariableDatabaseLast = 1199999999;
constexpr int32_t kSystemDatabaseFirst = 1300000000;
constexpr int32_t kSystemDatabaseLast = 1399999999;
}  // namespace variable_id

enum class VariableKind : uint8_t {
  kNone,              // a gap between the ranges
  kLiteral,           // index: the number
  kMapSelf,           // set: map event, index: n (0 to 9)
  kThisMapSelf,       // index: n (0 to 9)
  kOldCommonSelf,
  kThisCommonSelf,    // index: n (0 to 99)
  kVariableSet,       // set: the set (0 normal, 1 to 9 spare), index: n
  kString,            // index: n
  kRandom,            // index: the upper bound
  kSystem,            // index: n
  kEventInfo,         // set: map event, index: item (0 to 9)
  kPartyInfo,         // set: 0 the player or party member m, index: item
  kThisEventInfo,     // index: item
  kSystemString,      // index: n
  kCommonSelf,        // set: common event, index: n (0 to 99)
  kUserDatabase,      // index: the id past the range's first (type, data and field)
  kVariableDatabase,
  kSystemDatabase,
};

struct VariableAddress {
  VariableKind kind = VariableKind::kNone;
  int32_t set = 0;
  int32_t index = 0;
  bool operator==(const VariableAddress&) const = default;
};

// The range of an id and what it names there. Inline: every variable access decodes.
constexpr VariableAddress DecodeVariableId(int32_t id) {
  using namespace variable_id;
  using K = VariableKind;
  if (id < kLiteralBound) return {K::kLiteral, 0, id};
  if (id <= kMapSelfLast) {
    if (id >= kThisMapSelfFirst && id <= kThisMapSelfLast) return {K::kThisMapSelf, 0, id % 10};
    return {K::kMapSelf, (id % 100000) / 10, id % 10};
  }
  if (id <= kOldCommonSelfLast) return {K::kOldCommonSelf, 0, id - kOldCommonSelfFirst};
  if (id <= kThisCommonSelfLast) return {K::kThisCommonSelf, 0, id % 100};
  if (id < kVariableSetFirst) return {};
  if (id <= kVariableSetLast) {
    return {K::kVariableSet, (id - kVariableSetFirst) / kVariableSetStride, id % kVariableSetStride};
  }
  if (id <= kStringLast) return {K::kString, 0, id - kStringFirst};
  if (id < kRandomFirst) return {};
  if (id <= kRandomLast) return {K::kRandom, 0, id - kRandomFirst};
  if (id <= kSystemLast) return {K::kSystem, 0, id - kSystemFirst};
  if (id <= kEventInfoLast) return {K::kEventInfo, (id - kEventInfoFirst) / 10, id % 10};
  if (id <= kPartyInfoLast) return {K::kPartyInfo, (id - kPartyInfoFirst) / 10, id % 10};
  if (id <= kThisEventInfoLast) return {K::kThisEventInfo, 0, id % 10};
  if (id < kSystemStringFirst) return {};
  if (id <= kSystemStringLast) return {K::kSystemString, 0, id - kSystemStringFirst};
  if (id < kCommonSelfFirst) return {};
  if (id <= kCommonSelfLast) return {K::kCommonSelf, (id % 1000000) / 100, id % 100};
  if (id < kUserDatabaseFirst) return {};
  if (id <= kUserDatabaseLast) return {K::kUserDatabase, 0, id - kUserDatabaseFirst};
  if (id <= kVariableDatabaseLast) return {K::kVariableDatabase, 0, id - kVariableDatabaseFirst};
  if (id < kSystemDatabaseFirst) return {};
  if (id <= kSystemDatabaseLast) return {K::kSystemDatabase, 0, id - kSystemDatabaseFirst};
  return {};
}

// Self variable n of common event c; T is int32_t or, for unchecked numbers from a text,
// int64_t.
template <typename T>
constexpr T CommonSelfVariableId(T commonEvent, T index) {
  return T{variable_id::kCommonSelfFirst} + commonEvent * variable_id::kCommonSelfCount + index;
}
// Entry n of variable set s.
template <typename T>
constexpr T VariableSetId(T set, T index) {
  return T{variable_id::kVariableSetFirst} + set * variable_id::kVariableSetStride + index;
}
// Self variable n of map event e on the current map.
template <typename T>
constexpr T MapSelfVariableId(T mapEvent, T index) {
  return T{variable_id::kMapSelfFirst} + mapEvent * 10 + index;
}

constexpr bool IsThisCommonSelfId(int32_t id) {
  return id >= variable_id::kThisCommonSelfFirst && id <= variable_id::kThisCommonSelfLast;
}
constexpr bool IsThisMapSelfId(int32_t id) {
  return id >= variable_id::kThisMapSelfFirst && id <= variable_id::kThisMapSelfLast;
}
constexpr bool IsThisEventInfoId(int32_t id) {
  return id >= variable_id::kThisEventInfoFirst && id <= variable_id::kThisEventInfoLast;
}
// 1600000 + n with n below 100: the relative form the fast forms and the store's cell
// pointers take (the wider form wraps n past 99).
constexpr bool IsPlainThisCommonSelfId(int32_t id) {
  return id >= variable_id::kThisCommonSelfFirst &&
         id < variable_id::kThisCommonSelfFirst + variable_id::kCommonSelfCount;
}
// The running common event's self variable (1600000 + n) as common event c's own; any
// other id as it is.
constexpr int32_t ResolveThisCommonSelfId(int32_t id, int32_t commonEvent) {
  return IsThisCommonSelfId(id) ? CommonSelfVariableId<int32_t>(commonEvent, id % 100) : id;
}
// The running map event's self variable (1100000 + n) as map event e's own; any other id
// as it is.
constexpr int32_t ResolveThisMapSelfId(int32_t id, int32_t mapEvent) {
  return IsThisMapSelfId(id) ? MapSelfVariableId<int32_t>(mapEvent, id % 10) : id;
}
// The running map event's information item (9190000 + k) as map event e's; any other id
// as it is.
constexpr int32_t ResolveThisEventInfoId(int32_t id, int32_t mapEvent) {
  return IsThisEventInfoId(id) ? variable_id::kEventInfoFirst + mapEvent * 10 + id % 10 : id;
}
