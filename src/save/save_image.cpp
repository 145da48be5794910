#include "save/save_image.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Below this an image is an ordinary allocation, never kept.
constexpr size_t kKeptImageBytes = size_t{1} << 20;
constexpr size_t kKeptImages = 2;

struct SpareRoom {
  uint8_t* bytes;
  size_t capacity;
};

// The last owner of an image may be a write job's thread, or a snapshot destroyed as the
// process ends: the spares are shared under a lock and outlive every image.
struct SpareRooms {
  std::mutex lock;
  std::vector<SpareRoom> rooms;
};
SpareRooms& Spares() {
  static SpareRooms* spares = new SpareRooms;
  return *spares;
}

void GiveBack(uint8_t* bytes, size_t capacity) {
  uint8_t* freed = bytes;
  {
    SpareRooms& shared = Spares();
    std::vector<SpareRoom>& spares = shared.rooms;
    std::lock_guard<std::mutex> hold(shared.lock);
    if (spares.size() < kKeptImages) {
      spares.push_back({bytes, capacity});
      freed = nullptr;
    } else {
      // The larger rooms serve more saves: the smallest one goes.
      auto smallest = std::min_element(spares.begin(), spares.end(),
                                       [](const SpareRoom& a, const SpareRoom& b) { return a.capacity < b.capacity; });
      if (smallest->capacity < capacity) {
        freed = smallest->bytes;
        *smallest = {bytes, capacity};
      }
    }
  }
  delete[] freed;
}

// A spare room that fits `size` without wasting more than half of it; null when none.
uint8_t* TakeSpare(size_t size, size_t& capacity) {
  SpareRooms& shared = Spares();
  std::vector<SpareRoom>& spares = shared.rooms;
  std::lock_guard<std::mutex> hold(shared.lock);
  for (auto it = spares.begin(); it != spares.end(); ++it) {
    if (it->capacity >= size && it->capacity / 2 <= size) {
      uint8_t* bytes = it->bytes;
      capacity = it->capacity;
      spares.erase(it);
      return bytes;
    }
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<uint8_t[]> NewSaveImageBytes(size_t size) {
  if (size < kKeptImageBytes) return std::make_shared_for_overwrite<uint8_t[]>(size);
  size_t capacity = size;
  uint8_t* bytes = TakeSpare(size, capacity);
  if (!bytes) bytes = new uint8_t[size];
  return std::shared_ptr<uint8_t[]>(bytes, [capacity](uint8_t* room) { GiveBack(room, capacity); });
}
