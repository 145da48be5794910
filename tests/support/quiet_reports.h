// Reports that reach LastErrorText whatever window an earlier test left up: no gate, no box,
// no key wait. The hooks as they were come back when the object goes.
#pragma once

#include <string>

#include "foundation/error_report.h"

namespace testsupport {

class QuietReports {
 public:
  QuietReports() : saved_(ReportHooks) {
    ReportHooks.reportsDropped = [](bool) { return false; };
    ReportHooks.gameEnding = [] { return false; };
    ReportHooks.presentBox = [](const std::string&, const std::string&, const std::string&) {};
    ReportHooks.waitForKey = [] {};
  }
  ~QuietReports() { ReportHooks = saved_; }
  QuietReports(const QuietReports&) = delete;
  QuietReports& operator=(const QuietReports&) = delete;

 private:
  ErrorReportHooks saved_;
};

}  // namespace testsupport
