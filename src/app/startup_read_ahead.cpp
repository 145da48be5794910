/*
 * Runs one start-up job on a second thread. BeginReadingAhead starts it. FinishReadingAhead joins
 * it, delivers the reports captured on that thread, then rethrows the job's exception or returns
 * its result. AbandonReadingAhead joins and drops both. All three share one record, and a Begin
 * while the thread is still joinable does nothing.
 */
#include "app/startup_read_ahead.h"

#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/error_report.h"

namespace {

struct ReadAhead {
  std::thread thread;
  bool result = false;
  std::vector<CapturedReport> reports;
  std::exception_ptr failure;  // thrown by the work: thrown again where it is taken over
};

ReadAhead& Ahead() {
  // Never deleted, so no std::thread destructor runs on a still-joinable thread at exit, which
  // would call std::terminate.
  static auto* ahead = new ReadAhead;
  return *ahead;
}

// Waits for the thread; the record then holds the work's result, reports and failure.
void Join(ReadAhead& a) {
  if (a.thread.joinable()) a.thread.join();
}

}  // namespace

void BeginReadingAhead(std::function<bool()> work) {
  ReadAhead& a = Ahead();
  if (a.thread.joinable()) return;
  a.result = false;
  a.reports.clear();
  a.failure = nullptr;
  a.thread = std::thread([&a, work = std::move(work)] {
    CaptureReportsOfThisThread(&a.reports);
    try {
      a.result = work();
    } catch (...) {
      a.failure = std::current_exception();
    }
    CaptureReportsOfThisThread(nullptr);
  });
}

bool FinishReadingAhead(const std::function<bool()>& work) {
  ReadAhead& a = Ahead();
  if (!a.thread.joinable()) return work();
  Join(a);
  std::vector<CapturedReport> reports = std::move(a.reports);
  a.reports.clear();
  DeliverReports(reports);
  if (a.failure) std::rethrow_exception(std::exchange(a.failure, nullptr));
  return a.result;
}

void AbandonReadingAhead() {
  ReadAhead& a = Ahead();
  Join(a);
  a.reports.clear();
  a.failure = nullptr;
}
