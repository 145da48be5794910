#include "save/save_image.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "save/save_file_format.h"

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
  std::thread preparing;  // faults in a room for the next image (see NewSaveImageBytes)
  std::atomic<bool> preparingBusy{false};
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

bool Fits(size_t capacity, size_t size) { return capacity >= size && capacity / 2 <= size; }

// A spare room that fits `size` without wasting more than half of it; null when none.
uint8_t* TakeSpare(size_t size, size_t& capacity) {
  SpareRooms& shared = Spares();
  std::vector<SpareRoom>& spares = shared.rooms;
  std::lock_guard<std::mutex> hold(shared.lock);
  for (auto it = spares.begin(); it != spares.end(); ++it) {
    if (Fits(it->capacity, size)) {
      uint8_t* bytes = it->bytes;
      capacity = it->capacity;
      spares.erase(it);
      return bytes;
    }
  }
  return nullptr;
}

bool SpareFits(size_t size) {
  SpareRooms& shared = Spares();
  std::lock_guard<std::mutex> hold(shared.lock);
  for (const SpareRoom& spare : shared.rooms)
    if (Fits(spare.capacity, size)) return true;
  return false;
}

// A room for an image of the size sizeOf answers, a little larger, with every page in place:
// made on a thread of its own (where sizeOf runs too) and put among the spares when none of
// them fits that size yet. One at a time, and none while one is still being made.
void PrepareSpareRoom(std::function<size_t()> sizeOf) {
  SpareRooms& shared = Spares();
  {
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.rooms.size() >= kKeptImages) return;
  }
  if (shared.preparingBusy.load(std::memory_order_acquire)) return;
  if (shared.preparing.joinable()) shared.preparing.join();  // it has ended
  shared.preparingBusy.store(true, std::memory_order_release);
  shared.preparing = std::thread([&shared, sizeOf = std::move(sizeOf)] {
    const size_t size = sizeOf();
    if (size >= kKeptImageBytes && size <= kSaveImageLimit && !SpareFits(size)) {
      const size_t capacity = size + size / 8;
      uint8_t* room = new uint8_t[capacity];
      std::memset(room, 0, capacity);
      GiveBack(room, capacity);
    }
    shared.preparingBusy.store(false, std::memory_order_release);
  });
}

}  // namespace

std::shared_ptr<uint8_t[]> NewSaveImageBytes(size_t size) {
  if (size < kKeptImageBytes) return std::make_shared_for_overwrite<uint8_t[]>(size);
  size_t capacity = size;
  uint8_t* bytes = TakeSpare(size, capacity);
  if (!bytes) {
    // The spares ran dry: this image takes a fault for every page it is written into. The
    // next save, which may follow within a few frames while this image is still held, finds
    // a room of this size, with some to grow, already there.
    bytes = new uint8_t[size];
    PrepareSpareRoom([size] { return size; });
  } else {
    // A spare was taken: saves a frame apart hold several images at once (the one being
    // written, the newest one the slot keeps), so the next one is made ready now.
    ReserveSaveImageRoom(size);
  }
  return std::shared_ptr<uint8_t[]>(bytes, [capacity](uint8_t* room) { GiveBack(room, capacity); });
}

void ReserveSaveImageRoom(size_t size) {
  if (size >= kKeptImageBytes && !SpareFits(size)) PrepareSpareRoom([size] { return size; });
}

void ReserveSaveImageRoomFor(std::function<size_t()> sizeOf) { PrepareSpareRoom(std::move(sizeOf)); }
