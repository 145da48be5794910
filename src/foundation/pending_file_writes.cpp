/*
 * Keeps one settle routine together with the thread that registered it, and calls it only on that
 * thread. WriteTouchedBy is the prefix test that decides whether a look at a name reaches a queued
 * write.
 */
#include "foundation/pending_file_writes.h"

#include <thread>

namespace {

struct SettleHook {
  SettleWritesFn fn = nullptr;
  std::thread::id owner;  // the thread that registered it
};
SettleHook settleHook;

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void SetSettleWritesHook(SettleWritesFn fn) {
  settleHook.fn = fn;
  settleHook.owner = std::this_thread::get_id();
}

void SettleWritesTouching(const std::string& relativeName) {
  if (settleHook.fn && std::this_thread::get_id() == settleHook.owner) settleHook.fn(relativeName);
}

bool WriteTouchedBy(const std::string& written, const std::string& looked) {
  if (looked.empty()) return true;
  if (looked.size() > written.size()) return false;
  for (size_t i = 0; i < looked.size(); ++i)
    if (Folded(looked[i]) != Folded(written[i])) return false;
  // The match must end at a folder boundary: "a/b.sav" is touched by "a" and by "A/B.SAV", but not
  // by "a/b".
  return looked.size() == written.size() || written[looked.size()] == '/';
}
