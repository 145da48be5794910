// A system library opened by its name on first use instead of being linked, so that the
// player starts without the libraries of features a game seldom uses (movies, MIDI music,
// downloads). The library is opened once and never closed; the functions of its table are
// looked up by name into typed pointers. A library or function that is missing is said
// once on stderr, and the feature then fails the way it fails without its data or device.
//
// A table is a struct of pointers typed from the library's own header:
//   #define CURL_FUNCTIONS(X) X(curl_easy_init) X(curl_easy_cleanup)
//   struct CurlApi { CURL_FUNCTIONS(SHARED_FUNCTION) };
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// A member of a function table, typed from the function's declaration.
#define SHARED_FUNCTION(name) decltype(&::name) name = nullptr;

// One function to look up: its name and the typed pointer that receives its address.
struct SharedSymbol {
  template <typename Function>
  SharedSymbol(const char* symbolName, Function** pointer) : name(symbolName), slot(pointer) {
    static_assert(sizeof(Function*) == sizeof(void*));
  }
  const char* name;
  void* slot;
};

class SharedLibrary {
 public:
  // `soname` is the library's file name with its major version ("libcurl.so.4"); `feature`
  // names what goes without it in the one line said when it is missing.
  SharedLibrary(std::string soname, std::string feature, std::vector<SharedSymbol> symbols);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // True when the library is open and every function of the table was found. The first
  // call opens it (any thread; a second caller waits for the first); later calls answer
  // at once. On false the table's pointers must not be called.
  bool Load();

  const std::string& Soname() const { return soname_; }

  // Tests: forgets the outcome, so that the next Load asks for `soname` (a name that does
  // not exist shows the failure). The table keeps what an earlier load found.
  void ReopenForTest(std::string soname);

 private:
  enum class State { kUntried, kLoaded, kFailed };
  bool Open();  // with the lock held
  std::string soname_;
  std::string feature_;
  std::vector<SharedSymbol> symbols_;
  std::mutex lock_;
  std::atomic<State> state_{State::kUntried};
};
