#include "platform/shared_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

SharedLibrary::SharedLibrary(std::string soname, std::string feature, std::vector<SharedSymbol> symbols)
    : soname_(std::move(soname)), feature_(std::move(feature)), symbols_(std::move(symbols)) {}

bool SharedLibrary::Load() {
  State state = state_.load(std::memory_order_acquire);
  if (state == State::kUntried) {
    std::lock_guard<std::mutex> hold(lock_);
    state = state_.load(std::memory_order_relaxed);
    if (state == State::kUntried) {
      state = Open() ? State::kLoaded : State::kFailed;
      state_.store(state, std::memory_order_release);
    }
  }
  return state == State::kLoaded;
}

bool SharedLibrary::Open() {
  // Local: the library's names do not take part in the resolution of anything else. Never
  // closed, so that what it keeps for the process stays valid (and the leak checker names
  // it in its reports).
  void* handle = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    std::fprintf(stderr, "kit: %s cannot be opened, %s off: %s\n", soname_.c_str(), feature_.c_str(),
                 why ? why : "");
    return false;
  }
  for (const SharedSymbol& symbol : symbols_) {
    ::dlerror();
    void* address = ::dlsym(handle, symbol.name);
    if (address == nullptr) {
      std::fprintf(stderr, "kit: %s has no %s, %s off\n", soname_.c_str(), symbol.name, feature_.c_str());
      return false;
    }
    std::memcpy(symbol.slot, &address, sizeof address);
  }
  return true;
}

void SharedLibrary::ReopenForTest(std::string soname) {
  std::lock_guard<std::mutex> hold(lock_);
  soname_ = std::move(soname);
  state_.store(State::kUntried, std::memory_order_release);
}
