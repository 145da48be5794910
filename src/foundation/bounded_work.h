// Work that may block for ever (a write into a folder that stopped answering) run on a thread
// of its own, waited for a bounded time. Work that does not end within the bound is let go:
// its thread goes on alone, holding only what the work holds, and the caller goes on at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

// How long the player waits for a file write that makes no progress before giving it up.
constexpr std::chrono::seconds kFileWriteWaitBound{5};

// Runs the work on a thread of its own and answers its result, or nothing when it has not
// ended within the bound. The work must own everything it uses (capture by value): it may
// outlive the call. Without a thread to be had, it runs here.
template <typename T>
std::optional<T> RunWithinBound(std::function<T()> work, std::chrono::steady_clock::duration bound) {
  struct Shared {
    std::function<T()> work;
    std::mutex lock;
    std::condition_variable ended;
    std::optional<T> result;
  };
  auto shared = std::make_shared<Shared>();
  shared->work = std::move(work);
  std::thread worker;
  try {
    worker = std::thread([shared] {
      T result = shared->work();
      std::lock_guard<std::mutex> hold(shared->lock);
      shared->result = std::move(result);
      shared->ended.notify_all();
    });
  } catch (const std::system_error&) {
    return shared->work();
  }
  std::unique_lock<std::mutex> hold(shared->lock);
  if (!shared->ended.wait_for(hold, bound, [&] { return shared->result.has_value(); })) {
    hold.unlock();
    worker.detach();  // never ends, or ends later: nothing waits for it
    return std::nullopt;
  }
  hold.unlock();
  worker.join();
  return std::move(shared->result);
}
