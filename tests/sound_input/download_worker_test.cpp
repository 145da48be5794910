// The download worker's own pieces: the pauses before a request and the POST content's
// split.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sound_input/download_worker.h"

namespace {

std::vector<int> g_pauses;  // the worker's pauses run on this thread here

// The pauses for one download, given the request times (newest first) and the clock.
std::vector<int> PausesFor(bool localhost, std::array<int32_t, 6> times, int seconds) {
  g_pauses.clear();
  SetDownloadPause([](int ms) { g_pauses.push_back(ms); });
  DownloadJob job;
  job.localhost = localhost;
  job.requestTimes = times;
  job.playClock = &seconds;
  PauseBeforeDownload(job);
  SetDownloadPause(nullptr);
  return g_pauses;
}

TEST(DownloadWorker, RateLimitPausesFollowTheRecentDownloads) {
  // Early in the game every request time (0) counts as recent.
  EXPECT_EQ(PausesFor(false, {10, 0, 0, 0, 0, 0}, 10),
            (std::vector<int>{200, 200, 1000, 1000, 1000, 500, 900, 100, 100, 300, 400, 500}));
  // The fourth download within 30 seconds.
  EXPECT_EQ(PausesFor(false, {100, 95, 90, 80, 0, 0}, 100),
            (std::vector<int>{200, 200, 1000, 500, 900, 100, 100, 300}));
  // Nothing recent.
  EXPECT_EQ(PausesFor(false, {100, 50, 40, 0, 0, 0}, 100), (std::vector<int>{500, 900}));
  // Localhost: only the fixed pause.
  EXPECT_EQ(PausesFor(true, {0, 0, 0, 0, 0, 0}, 10), (std::vector<int>{500}));
}

TEST(DownloadPostContent, SplitsAtTheMarkers) {
  struct Case {
    const char* content;
    const char* type;
    const char* body;
  };
  const Case cases[] = {
      {"<<CONTENT>>text/plain<<CONTENT_END>>hi", "text/plain", "hi"},
      {"<<CONTENT_END>>x<<CONTENT>>y", "application/x-www-form-urlencoded", "<<CONTENT_END>>x<<CONTENT>>y"},
      {"<<CONTENT>>no end", "application/x-www-form-urlencoded", "<<CONTENT>>no end"},
      {"", "application/x-www-form-urlencoded", ""},
  };
  for (const Case& c : cases) {
    const PostContent got = SplitPostContent(c.content);
    EXPECT_EQ(got.type, c.type) << c.content;
    EXPECT_EQ(got.body, c.body) << c.content;
  }
}

TEST(DownloadedText, PreparedOnTheWorkerSide) {
  struct Case {
    const char* name;
    std::string bytes;
    bool convert;
    std::string text;
    bool mayHoldCodes;
  } cases[] = {
      {"mark removed", "\xEF\xBB\xBF" "abc", false, "abc", false},
      {"ends at a zero byte", std::string("ab\0\\c", 5), false, "ab", false},
      {"mark removed before converting", "\xEF\xBB\xBF\x83\x41", true, "\xE3\x82\xA2", false},
      {"a bad byte becomes U+FFFD", "\x81 a", true, "\xEF\xBF\xBD a", false},
      {"backslash", "a\\b", false, "a\\b", true},
      {"carriage return", "a\r\n", false, "a\r\n", true},
      {"alignment code", "x<C>y", false, "x<C>y", true},
      {"other angle brackets", "<a> <LL> <C", false, "<a> <LL> <C", false},
  };
  for (const Case& c : cases) {
    const DownloadedText t = PrepareDownloadedText(c.bytes, c.convert, "jpn_jpn.932");
    EXPECT_EQ(t.text, c.text) << c.name;
    EXPECT_EQ(t.mayHoldCodes, c.mayHoldCodes) << c.name;
  }
}

}  // namespace
