// The map's event list: removal from the middle keeps every other event where it is, the
// order is kept, copies are deep, and the standard algorithms walk it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "map/event_list.h"

namespace {

EventList WithIds(int count) {
  EventList list;
  for (int id = 0; id < count; ++id) list.emplace_back().id = id;
  return list;
}

std::vector<int> Ids(const EventList& list) {
  std::vector<int> ids;
  for (const Game_Event& e : list) ids.push_back(e.id);
  return ids;
}

TEST(EventList, RemovalKeepsTheOtherEventsInPlaceAndInOrder) {
  struct Case {
    int remove;
    std::vector<int> left;
  };
  const Case cases[] = {{0, {1, 2, 3, 4}}, {2, {0, 1, 3, 4}}, {4, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    EventList list = WithIds(5);
    std::vector<const Game_Event*> before;
    for (const Game_Event& e : list) before.push_back(&e);
    const auto next = list.erase(list.begin() + c.remove);
    EXPECT_EQ(next - list.begin(), c.remove);
    EXPECT_EQ(Ids(list), c.left) << c.remove;
    // Every event left is the very object it was: a reference taken before stays good.
    for (size_t i = 0; i < list.size(); ++i)
      EXPECT_EQ(&list[i], before[i < static_cast<size_t>(c.remove) ? i : i + 1]) << c.remove << " " << i;
  }
}

TEST(EventList, AnAppendMovesNoEvent) {
  EventList list = WithIds(1);
  const Game_Event* first = &list.front();
  for (int id = 1; id < 1000; ++id) list.emplace_back().id = id;
  EXPECT_EQ(&list.front(), first);
  EXPECT_EQ(list.back().id, 999);
}

TEST(EventList, CopiesAreDeep) {
  const EventList original = WithIds(3);
  EventList copy = original;
  ASSERT_EQ(Ids(copy), Ids(original));
  copy[1].id = 7;
  EXPECT_EQ(original[1].id, 1);
  EXPECT_NE(&copy[0], &original[0]);
  const EventList& same = copy;
  copy = same;  // a self-assignment keeps the list
  EXPECT_EQ(Ids(copy), (std::vector<int>{0, 7, 2}));
}

TEST(EventList, ResizeBuildsAndDropsEventsAtTheEnd) {
  EventList list = WithIds(2);
  list.resize(4);
  const int fresh = Game_Event{}.id;  // new events are default-built
  EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, fresh, fresh}));
  list.resize(1);
  EXPECT_EQ(Ids(list), (std::vector<int>{0}));
  list.clear();
  EXPECT_TRUE(list.empty());
}

TEST(EventList, StandardAlgorithmsWalkIt) {
  EventList list = WithIds(5);
  const auto found = std::find_if(list.begin(), list.end(), [](const Game_Event& e) { return e.id == 3; });
  ASSERT_NE(found, list.end());
  EXPECT_EQ(found - list.begin(), 3);
  EXPECT_EQ(found->id, 3);
  // Rotating swaps the events' contents through the references.
  std::rotate(list.begin(), list.end() - 1, list.end());
  EXPECT_EQ(Ids(list), (std::vector<int>{4, 0, 1, 2, 3}));
  const EventList& constant = list;
  EXPECT_EQ(std::count_if(constant.begin(), constant.end(), [](const Game_Event& e) { return e.id > 1; }), 3);
  EXPECT_EQ(std::prev(constant.end())->id, 3);
}

}  // namespace
