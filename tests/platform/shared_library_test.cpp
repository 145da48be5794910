// Libraries opened on first use: the table filled from the library, a missing library or
// function said once with every caller answered false, first use from several threads.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/movie_library.h"

namespace {

// Two functions of the C maths library and a slot for one it does not have.
struct MathFunctions {
  // Each slot starts null so a test can tell whether Load wrote it; SharedSymbol is given the
  // slot's address, not its value.
  double (*cosine)(double) = nullptr;
  double (*hypotenuse)(double, double) = nullptr;
  // Only the failing-function case asks for this slot, and it must still be null after that failed
  // load.
  void (*missing)() = nullptr;
};

// Counts matches with overlaps included, since each search restarts one character past the last
// hit: "aaa" holds "aa" twice.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SharedLibrary, FillsTheTableFromTheLibrary) {
  MathFunctions t;
  // The library is given by its soname and the label "maths", which the failure cases expect to
  // see in their "maths off" line.
  SharedLibrary library("libm.so.6", "maths", {SharedSymbol("cos", &t.cosine), SharedSymbol("hypot", &t.hypotenuse)});
  EXPECT_EQ(t.cosine, nullptr);  // nothing is opened before the first use
  // Both loads run under the capture, so success must print nothing, and a second Load answers
  // true again without opening anything new.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(library.Load());
  EXPECT_TRUE(library.Load());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_DOUBLE_EQ(t.cosine(0.0), 1.0);
  EXPECT_DOUBLE_EQ(t.hypotenuse(3.0, 4.0), 5.0);
}

// One way for a load to fail, with the text the single stderr line must hold.
struct FailureCase {
  const char* name;
  const char* soname;
  bool withMissingFunction;
  const char* said;  // the one line on stderr names this
};

TEST(SharedLibrary, MissingLibraryOrFunctionIsSaidOnceAndEveryCallFails) {
  const FailureCase cases[] = {
      {"no such library", "libplayer-no-such-library.so.0", false, "libplayer-no-such-library.so.0 cannot be opened"},
      {"no such function", "libm.so.6", true, "libm.so.6 has no player_no_such_function"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    MathFunctions t;
    std::vector<SharedSymbol> symbols = {SharedSymbol("cos", &t.cosine)};
    // The extra symbol lets the library open but makes one lookup fail, so this case tests a
    // missing function rather than a missing library.
    if (c.withMissingFunction) symbols.emplace_back("player_no_such_function", &t.missing);
    SharedLibrary library(c.soname, "maths", symbols);
    testing::internal::CaptureStderr();
    // Three loads: only the first may print, and the later ones must still return false.
    EXPECT_FALSE(library.Load());
    EXPECT_FALSE(library.Load());
    EXPECT_FALSE(library.Load());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(said, c.said), 1) << said;
    // One newline across all three calls means a single line was written.
    EXPECT_EQ(Count(said, "\n"), 1) << said;
    EXPECT_NE(said.find("maths off"), std::string::npos) << said;
    // A failed load leaves the slot of the function that was not found untouched.
    EXPECT_EQ(t.missing, nullptr);
  }
}

TEST(SharedLibrary, FirstUseFromSeveralThreadsOpensOnceAndAgrees) {
  for (const char* soname : {"libm.so.6", "libplayer-no-such-library.so.0"}) {
    SCOPED_TRACE(soname);
    MathFunctions t;
    SharedLibrary library(soname, "maths", {SharedSymbol("cos", &t.cosine)});
    testing::internal::CaptureStderr();
    std::vector<int> answers(8, -1);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the vector needs no lock; a leftover -1 would
    // mean a thread never stored its answer.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { answers[i] = library.Load() ? 1 : 0; });
    for (std::thread& thread : threads) thread.join();
    const std::string said = testing::internal::GetCapturedStderr();
    // The real library must load in every thread, the missing one in none.
    const int want = std::string(soname) == "libm.so.6" ? 1 : 0;
    for (int answer : answers) EXPECT_EQ(answer, want);
    // Success prints no line and failure prints exactly one, so the count is 1 - want whichever
    // thread got there first.
    EXPECT_EQ(Count(said, "\n"), 1 - want) << said;
  }
}

TEST(SharedLibrary, ReopenedUnderAnotherNameTriesAgain) {
  MathFunctions t;
  SharedLibrary library("libplayer-no-such-library.so.0", "maths", {SharedSymbol("cos", &t.cosine)});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(library.Load());
  // Reading the capture ends it and drops the failure line.
  testing::internal::GetCapturedStderr();
  // After the soname changes, Load tries again instead of answering with the earlier failure.
  library.ReopenForTest("libm.so.6");
  EXPECT_TRUE(library.Load());
  EXPECT_EQ(library.Soname(), "libm.so.6");
  EXPECT_DOUBLE_EQ(t.cosine(0.0), 1.0);
}

// The movie libraries' names follow the headers' major versions, and each one opens with
// every function of its table.
TEST(SharedLibrary, MovieLibrariesOpenUnderTheirHeadersNames) {
  const MovieLibraries& m = TheMovieLibraries();
  // The name is built from the header's major version; if LIBAVUTIL_VERSION_MAJOR were 58, the
  // soname would be "libavutil.so.58".
  EXPECT_EQ(m.avutil.Soname(), "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR));
  EXPECT_EQ(m.avcodec.Soname(), "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR));
  EXPECT_EQ(m.avformat.Soname(), "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR));
  EXPECT_EQ(m.swscale.Soname(), "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR));
  EXPECT_EQ(m.swresample.Soname(), "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR));
  EXPECT_TRUE(LoadMovieLibraries());
  // A successful load fills the shared function table that MovieApi returns.
  EXPECT_NE(MovieApi().avformat_open_input, nullptr);
  EXPECT_NE(MovieApi().swr_convert, nullptr);
}

}  // namespace
