// The map's events in their order, each held on its own: adding or removing an event moves
// pointers only, never an event, so a reference to an event stays good until that event is
// removed or the list is cleared. Copies are deep (save snapshots hold whole maps).
#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "map/game_event.h"

// Each event sits behind a unique_ptr in a vector. Index and iterator access go through the
// pointer, so callers see events, not pointers. Inserting or erasing follows vector rules for
// iterators: positions at or after the change, or all of them after a reallocation, become
// invalid. References to the events themselves do not.
class EventList {
  using Slots = std::vector<std::unique_ptr<Game_Event>>;

  // kConst picks both the underlying vector iterator and the constness of the event it yields.
  // Comparisons and differences use the underlying positions.
  template <bool kConst>
  class Iter {
    using Base = std::conditional_t<kConst, Slots::const_iterator, Slots::iterator>;

   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Game_Event;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<kConst, const Game_Event*, Game_Event*>;
    using reference = std::conditional_t<kConst, const Game_Event&, Game_Event&>;

    Iter() = default;
    explicit Iter(Base at) : at_(at) {}
    // A mutable iterator converts to a constant one.
    template <bool kOther>
      requires(kConst && !kOther)
    Iter(const Iter<kOther>& other) : at_(other.base()) {}

    // The first * yields the unique_ptr and the second the event. Every slot is filled by
    // make_unique in emplace_back, resize or copy, so no slot is null.
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    Iter& operator++() { ++at_; return *this; }
    Iter operator++(int) { Iter old = *this; ++at_; return old; }
    Iter& operator--() { --at_; return *this; }
    Iter operator--(int) { Iter old = *this; --at_; return old; }
    Iter& operator+=(difference_type n) { at_ += n; return *this; }
    Iter& operator-=(difference_type n) { at_ -= n; return *this; }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) { return a.at_ - b.at_; }
    friend bool operator==(const Iter& a, const Iter& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.at_ <=> b.at_; }
    Base base() const { return at_; }

   private:
    Base at_{};
  };

 public:
  using value_type = Game_Event;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = Game_Event&;
  using const_reference = const Game_Event&;
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  EventList() = default;
  EventList(const EventList& other) { *this = other; }
  // Each event is copied into a new heap object through Game_Event's copy constructor.
  EventList& operator=(const EventList& other) {
    if (this == &other) return *this;
    // The copy is built in a local vector and moved in at the end, so if a copy throws, this list
    // keeps its old events.
    Slots copy;
    copy.reserve(other.slots_.size());
    for (const auto& e : other.slots_) copy.push_back(std::make_unique<Game_Event>(*e));
    slots_ = std::move(copy);
    return *this;
  }
  // Moves hand over the pointer vector, so the events stay where they are and references to them
  // now belong to the destination list.
  EventList(EventList&&) noexcept = default;
  EventList& operator=(EventList&&) noexcept = default;

  size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  // There is no bounds check, so i must be below size(); at() uses vector::at and throws
  // std::out_of_range instead.
  Game_Event& operator[](size_t i) { return *slots_[i]; }
  const Game_Event& operator[](size_t i) const { return *slots_[i]; }
  Game_Event& at(size_t i) { return *slots_.at(i); }
  const Game_Event& at(size_t i) const { return *slots_.at(i); }
  // front() and back() need a non-empty list.
  Game_Event& front() { return *slots_.front(); }
  const Game_Event& front() const { return *slots_.front(); }
  Game_Event& back() { return *slots_.back(); }
  const Game_Event& back() const { return *slots_.back(); }

  iterator begin() { return iterator(slots_.begin()); }
  iterator end() { return iterator(slots_.end()); }
  const_iterator begin() const { return const_iterator(slots_.begin()); }
  const_iterator end() const { return const_iterator(slots_.end()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  template <typename... Args>
  Game_Event& emplace_back(Args&&... args) {
    // A reallocation here moves only pointers, so references to existing events stay good while
    // iterators do not.
    slots_.push_back(std::make_unique<Game_Event>(std::forward<Args>(args)...));
    return *slots_.back();
  }
  void push_back(const Game_Event& e) { emplace_back(e); }
  void push_back(Game_Event&& e) { emplace_back(std::move(e)); }
  // This destroys the last event and needs a non-empty list.
  void pop_back() { slots_.pop_back(); }
  // New events at the end are default-built; a smaller size drops the last ones.
  void resize(size_t n) {
    if (n < slots_.size()) {
      slots_.resize(n);
      return;
    }
    // Reserving first means growth costs at most one reallocation.
    slots_.reserve(n);
    while (slots_.size() < n) slots_.push_back(std::make_unique<Game_Event>());
  }
  void reserve(size_t n) { slots_.reserve(n); }
  void clear() { slots_.clear(); }
  // Removes one event; the later ones keep their place in memory.
  iterator erase(const_iterator at) { return iterator(slots_.erase(at.base())); }
  // Returns the position after the removed range, which is end() when the range ran to the end.
  iterator erase(const_iterator first, const_iterator last) {
    return iterator(slots_.erase(first.base(), last.base()));
  }

 private:
  Slots slots_;
};
