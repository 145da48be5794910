/*
 * Counts reads by path under a mutex while an atomic flag is set. The flag lets NoteRead return
 * without taking the lock when no count runs.
 */
#include "platform/read_log.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> counting{false};

struct Counts {
  std::mutex lock;
  std::unordered_map<std::string, int> byPath;
};
Counts& TheCounts() {
  // Never deleted, so reads noted during exit still find the map.
  static auto* counts = new Counts;
  return *counts;
}

}  // namespace

void StartReadCount() {
  Counts& c = TheCounts();
  std::lock_guard<std::mutex> hold(c.lock);
  c.byPath.clear();
  counting = true;
}

// The counts are kept, so ReadCounts still returns them.
void StopReadCount() { counting = false; }

void NoteRead(const std::string& path) {
  if (!counting) return;
  Counts& c = TheCounts();
  std::lock_guard<std::mutex> hold(c.lock);
  ++c.byPath[path];
}

std::unordered_map<std::string, int> ReadCounts() {
  Counts& c = TheCounts();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.byPath;
}
