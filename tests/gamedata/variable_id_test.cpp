// The address map of VariableId: every range boundary decodes to the right kind, set and
// index, and the relative forms resolve against the running event.
#include <gtest/gtest.h>

#include <limits>

#include "gamedata/variable_id.h"

namespace {

using K = VariableKind;

// Pairs a raw id with the address DecodeVariableId must return; an empty {} expects a
// default-constructed VariableAddress, which every id in a gap between ranges must decode to.
struct DecodeCase {
  int32_t id;
  VariableAddress expected;
};

// Each range appears at its first and last id, with inner ids that show how the offset splits.
// 1000129 is offset 129 past 1000000, giving set 12 and index 9 from its last digit. 15000705 is
// offset 705, giving set 7 and index 5 from its last two digits. The int32_t extremes are pinned
// too: INT_MIN must decode as a literal and INT_MAX as a gap.
const DecodeCase kDecodeCases[] = {
    {std::numeric_limits<int32_t>::min(), {K::kLiteral, 0, std::numeric_limits<int32_t>::min()}},
    {-1, {K::kLiteral, 0, -1}},
    {999999, {K::kLiteral, 0, 999999}},
    {1000000, {K::kMapSelf, 0, 0}},
    {1000129, {K::kMapSelf, 12, 9}},
    {1099999, {K::kMapSelf, 9999, 9}},
    {1100000, {K::kThisMapSelf, 0, 0}},
    {1199999, {K::kThisMapSelf, 0, 9}},
    {1200000, {K::kMapSelf, 0, 0}},
    {1499999, {K::kMapSelf, 9999, 9}},
    {1500000, {K::kOldCommonSelf, 0, 0}},
    {1599999, {K::kOldCommonSelf, 0, 99999}},
    {1600000, {K::kThisCommonSelf, 0, 0}},
    {1600099, {K::kThisCommonSelf, 0, 99}},
    {1699999, {K::kThisCommonSelf, 0, 99}},
    {1700000, {}},
    {1999999, {}},
    {2000000, {K::kVariableSet, 0, 0}},
    {2099999, {K::kVariableSet, 0, 99999}},
    {2100000, {K::kVariableSet, 1, 0}},
    {2999999, {K::kVariableSet, 9, 99999}},
    {3000000, {K::kString, 0, 0}},
    {3999999, {K::kString, 0, 999999}},
    {4000000, {}},
    {7999999, {}},
    {8000000, {K::kRandom, 0, 0}},
    {8999999, {K::kRandom, 0, 999999}},
    {9000000, {K::kSystem, 0, 0}},
    {9099999, {K::kSystem, 0, 99999}},
    {9100000, {K::kEventInfo, 0, 0}},
    {9179999, {K::kEventInfo, 7999, 9}},
    {9180000, {K::kPartyInfo, 0, 0}},
    {9180026, {K::kPartyInfo, 2, 6}},
    {9189999, {K::kPartyInfo, 999, 9}},
    {9190000, {K::kThisEventInfo, 0, 0}},
    {9199999, {K::kThisEventInfo, 0, 9}},
    {9200000, {}},
    {9899999, {}},
    {9900000, {K::kSystemString, 0, 0}},
    {9999999, {K::kSystemString, 0, 99999}},
    {10000000, {}},
    {14999999, {}},
    {15000000, {K::kCommonSelf, 0, 0}},
    {15000705, {K::kCommonSelf, 7, 5}},
    {15999999, {K::kCommonSelf, 9999, 99}},
    {16000000, {}},
    {999999999, {}},
    {1000000000, {K::kUserDatabase, 0, 0}},
    {1099999999, {K::kUserDatabase, 0, 99999999}},
    {1100000000, {K::kVariableDatabase, 0, 0}},
    {1199999999, {K::kVariableDatabase, 0, 99999999}},
    {1200000000, {}},
    {1299999999, {}},
    {1300000000, {K::kSystemDatabase, 0, 0}},
    {1399999999, {K::kSystemDatabase, 0, 99999999}},
    {1400000000, {}},
    {std::numeric_limits<int32_t>::max(), {}},
};

TEST(VariableIdTest, EveryRangeBoundaryDecodes) {
  for (const DecodeCase& c : kDecodeCases) {
    const VariableAddress got = DecodeVariableId(c.id);
    // Streaming the id into each check makes a failing row name itself among the many.
    EXPECT_EQ(got.kind, c.expected.kind) << c.id;
    EXPECT_EQ(got.set, c.expected.set) << c.id;
    EXPECT_EQ(got.index, c.expected.index) << c.id;
  }
}

struct ResolveCase {
  int32_t id;
  int32_t resolved;  // for map event 12 and common event 7
};

// Each relative form becomes its absolute id for the given event, and ids outside that form's
// range come back unchanged. With common event 7, 1600000 becomes 15000000 + 7 × 100 + 0 =
// 15000700. With map event 12, 1100009 becomes 1000000 + 12 × 10 + 9 = 1000129, and 9199999
// becomes 9100000 + 12 × 10 + 9 = 9100129.
TEST(VariableIdTest, RelativeFormsResolveAgainstTheRunningEvent) {
  const ResolveCase kCommon[] = {
      {1599999, 1599999}, {1600000, 15000700}, {1600099, 15000799},
      {1600123, 15000723},  // past 99 the number wraps
      {1699999, 15000799}, {1700000, 1700000}, {15000705, 15000705},
  };
  for (const ResolveCase& c : kCommon) EXPECT_EQ(ResolveThisCommonSelfId(c.id, 7), c.resolved) << c.id;
  const ResolveCase kMapSelf[] = {
      {1099999, 1099999}, {1100000, 1000120}, {1100009, 1000129}, {1199999, 1000129}, {1200000, 1200000},
  };
  for (const ResolveCase& c : kMapSelf) EXPECT_EQ(ResolveThisMapSelfId(c.id, 12), c.resolved) << c.id;
  const ResolveCase kInfo[] = {
      {9189999, 9189999}, {9190000, 9100120}, {9199999, 9100129}, {9200000, 9200000},
  };
  for (const ResolveCase& c : kInfo) EXPECT_EQ(ResolveThisEventInfoId(c.id, 12), c.resolved) << c.id;
}

// Each builder's largest parts must survive a round trip through decode, so building and decoding
// agree on the digit split.
TEST(VariableIdTest, BuiltIdsDecodeBackToTheirParts) {
  EXPECT_EQ(DecodeVariableId(CommonSelfVariableId(9999, 99)), (VariableAddress{K::kCommonSelf, 9999, 99}));
  EXPECT_EQ(DecodeVariableId(VariableSetId(9, 99999)), (VariableAddress{K::kVariableSet, 9, 99999}));
  EXPECT_EQ(DecodeVariableId(MapSelfVariableId(9999, 9)), (VariableAddress{K::kMapSelf, 9999, 9}));
}

}  // namespace
