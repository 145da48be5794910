#include "gamedata/csv_parse_job.h"

#include <utility>

CsvParseJob::CsvParseJob(Parse parse)
    : worker_([this, parse = std::move(parse)]() mutable {
        parse(stop_);
        // The parse's captures go on the worker, so a large buffer is freed off the frame.
        parse = nullptr;
        done_.store(true, std::memory_order_release);
      }) {}

CsvParseJob::~CsvParseJob() {
  stop_.store(true, std::memory_order_relaxed);
  if (worker_.joinable()) worker_.join();
}
