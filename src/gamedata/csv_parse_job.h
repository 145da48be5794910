// A large CSV file parsed on a thread of its own, so that no frame waits for it. The job owns
// what the parse works on (the parse function's captures); the game's tables are touched only
// by whoever takes the result on the main thread once Done() says so. Destroying the job asks
// the parse to stop (it looks between slices of the text) and waits for it, so nothing of a
// dropped job outlives it.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class CsvParseJob {
 public:
  using Parse = std::function<void(const std::atomic<bool>& stop)>;
  explicit CsvParseJob(Parse parse);
  ~CsvParseJob();
  CsvParseJob(const CsvParseJob&) = delete;
  CsvParseJob& operator=(const CsvParseJob&) = delete;

  // True once the parse has returned; what it made is then the caller's to read.
  bool Done() const { return done_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::thread worker_;
};

// Bytes of text the parses go through between looks at their stop flag.
constexpr size_t kCsvParseSlice = size_t{1} << 20;
