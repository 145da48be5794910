// Page choice of map events: start conditions, operators, self-variable codes.
#include <gtest/gtest.h>

#include "gamedata/variables.h"
#include "map/event_page_conditions.h"
#include "support/event_world.h"

namespace {

using testsupport::Var;

// A page with one condition (the others off).
EventPage PageWith(uint8_t op, int32_t left, int32_t right) {
  EventPage p;
  p.conditionOps = {op, 0, 0, 0};
  p.conditionLeft = {left, 0, 0, 0};
  p.conditionRight = {right, 0, 0, 0};
  return p;
}

class EventPagesTest : public EventWorldTest {};

TEST_F(EventPagesTest, OperatorsCompareAsWritten) {
  ::SetVariable(Var(1), 6);
  ::SetVariable(Var(2), 3);
  struct Case {
    const char* what;
    uint8_t op;
    int32_t right;
    bool holds;
  };
  const Case cases[] = {
      {"greater", 0x01, 5, true},      {"greater fails on equal", 0x01, 6, false},
      {"at least", 0x11, 6, true},     {"equal", 0x21, 6, true},
      {"at most", 0x31, 5, false},     {"less", 0x41, 7, true},
      {"differs", 0x51, 6, false},
      // 6 AND 6 = 6: compared with the operand as written, a number here.
      {"and with literal", 0x61, 6, true},
      {"and with literal misses", 0x61, 1, false},
      {"unknown operator never holds", 0x71, 6, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPageConditions(PageWith(c.op, Var(1), c.right), 1), c.holds) << c.what;
  // Operator 6 with a variable on the right: (6 AND 3) = 2, compared with the code itself.
  EXPECT_FALSE(CheckPageConditions(PageWith(0x61, Var(1), Var(2)), 1));
  ::SetVariable(Var(2), 2);
  EXPECT_FALSE(CheckPageConditions(PageWith(0x61, Var(1), Var(2)), 1));
}

TEST_F(EventPagesTest, AFirstConditionSwitchedOffHoldsWhateverFollows) {
  EventPage p = PageWith(0x20, Var(1), 99);  // bit 0 clear
  p.conditionOps[1] = 0x21;
  p.conditionLeft[1] = Var(1);
  p.conditionRight[1] = 12345;  // would fail
  EXPECT_TRUE(CheckPageConditions(p, 1));
}

TEST_F(EventPagesTest, SelfVariableCodesNameTheTestedEvent) {
  ::SetVariable(1000073, 5);  // self variable 3 of event 7
  EXPECT_TRUE(CheckPageConditions(PageWith(0x21, 1100003, 5), 7));
  EXPECT_FALSE(CheckPageConditions(PageWith(0x21, 1100003, 5), 8));
  EXPECT_TRUE(CheckPageConditions(PageWith(0x21, 1000003, 5), 7));
  // On the right only the relative form is rewritten.
  ::SetVariable(Var(1), 5);
  EXPECT_TRUE(CheckPageConditions(PageWith(0x21, Var(1), 1100003), 7));
}

TEST_F(EventPagesTest, TheLaterOfTwoHoldingPagesWins) {
  ::SetVariable(Var(1), 1);
  MapEventData data;
  data.pages = {EventPage{}, PageWith(0x21, Var(1), 1), PageWith(0x21, Var(1), 2)};
  EXPECT_EQ(SelectEventPage(data, 1), 1);
  ::SetVariable(Var(1), 2);
  EXPECT_EQ(SelectEventPage(data, 1), 2);
  data.pages = {PageWith(0x21, Var(1), 9)};
  EXPECT_EQ(SelectEventPage(data, 1), -1);
}

}  // namespace
