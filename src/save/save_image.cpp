#include "save/save_image.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/heap_warmup.h"
#include "save/save_file_format.h"

namespace {

// Below this an image is an ordinary allocation, never kept.
constexpr size_t kKeptImageBytes = size_t{1} << 20;
// Saves a frame apart hold up to three images at once (the one being written, the one
// waiting for its turn, the newest being made): three rooms serve a burst without a fault.
constexpr size_t kKeptImages = 3;

struct SpareRoom {
  uint8_t* bytes;
  size_t capacity;
};

// The last owner of an image may be a write job's thread, or a snapshot destroyed as the
// process ends: the spares are shared under a lock and outlive every image.
struct SpareRooms {
  std::mutex lock;
  std::vector<SpareRoom> rooms;
  std::atomic<bool> preparingBusy{false};  // a thread is making rooms (PrepareSpareRooms)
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
        std::swap(smallest->capacity, capacity);  // capacity is now the freed room's
        smallest->bytes = bytes;
      }
    }
  }
  if (freed) UnmapLargeBlock(freed, capacity);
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

// How many of the spare rooms fit `size`.
size_t SparesFitting(size_t size) {
  SpareRooms& shared = Spares();
  std::lock_guard<std::mutex> hold(shared.lock);
  return static_cast<size_t>(std::count_if(shared.rooms.begin(), shared.rooms.end(),
                                           [size](const SpareRoom& spare) { return Fits(spare.capacity, size); }));
}

// Rooms for images of the size sizeOf answers, each a little larger, with every page in
// place: made on a thread of its own (where sizeOf runs too) and put among the spares until
// as many spares as are kept fit that size. One thread at a time, and none while one is
// still busy.
void PrepareSpareRooms(std::function<size_t()> sizeOf) {
  SpareRooms& shared = Spares();
  bool idle = false;
  if (!shared.preparingBusy.compare_exchange_strong(idle, true, std::memory_order_acq_rel)) return;
  // Detached: it touches only the spares, which outlive it, and a process forked meanwhile
  // holds no thread to wait for.
  std::thread([&shared, sizeOf = std::move(sizeOf)] {
    const size_t size = sizeOf();
    if (size >= kKeptImageBytes && size <= kSaveImageLimit) {
      for (size_t made = 0; made < kKeptImages && SparesFitting(size) < kKeptImages; ++made) {
        size_t capacity = 0;
        void* room = MapLargeBlock(size + size / 8, capacity);
        if (!room) break;
        FaultInPages(room, capacity);
        GiveBack(static_cast<uint8_t*>(room), capacity);
      }
    }
    shared.preparingBusy.store(false, std::memory_order_release);
  }).detach();
}

}  // namespace

std::shared_ptr<uint8_t[]> NewSaveImageBytes(size_t size) {
  if (size < kKeptImageBytes) return std::make_shared_for_overwrite<uint8_t[]>(size);
  size_t capacity = size;
  uint8_t* bytes = TakeSpare(size, capacity);
  if (!bytes) {
    // The spares ran dry: this image's pages are put in place here, in large pages where the
    // system has them, several threads sharing the faults. The next save, which may follow
    // within a few frames while this image is still held, finds a room of this size, with
    // some to grow, already there.
    bytes = static_cast<uint8_t*>(MapLargeBlock(size, capacity));
    if (!bytes) throw std::bad_alloc();
    FaultInPages(bytes, capacity);
    PrepareSpareRooms([size] { return size; });
  } else {
    // A spare was taken: saves a frame apart hold several images at once (the one being
    // written, the newest one the slot keeps), so the next one is made ready now.
    ReserveSaveImageRoom(size);
  }
  return std::shared_ptr<uint8_t[]>(bytes, [capacity](uint8_t* room) { GiveBack(room, capacity); });
}

void ReserveSaveImageRoom(size_t size) {
  if (size >= kKeptImageBytes && SparesFitting(size) < kKeptImages) PrepareSpareRooms([size] { return size; });
}

void ReserveSaveImageRoomFor(std::function<size_t()> sizeOf) { PrepareSpareRooms(std::move(sizeOf)); }
