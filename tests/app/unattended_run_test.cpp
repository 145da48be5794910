// Which runs of the player have nobody at the keys (and so never wait for one).
#include "app/unattended_run.h"

#include <gtest/gtest.h>

#include "display/error_box.h"

namespace {

TEST(UnattendedRun, CommandLineOrVideoDriverMakeARunUnattended) {
  struct Case {
    const char* name;
    void (*set)(PlayerOptions&);
    const char* driver;
    bool unattended;
  };
  const Case cases[] = {
      {"plain run", [](PlayerOptions&) {}, nullptr, false},
      {"window driver", [](PlayerOptions&) {}, "x11", false},
      {"frames", [](PlayerOptions& o) { o.frames = 0; }, nullptr, true},
      {"screenshot", [](PlayerOptions& o) { o.screenshot = "a.png"; }, nullptr, true},
      {"audio out", [](PlayerOptions& o) { o.audioOut = "a.wav"; }, nullptr, true},
      {"keys", [](PlayerOptions& o) { o.keysFile = "a.keys"; }, nullptr, true},
      {"hidden", [](PlayerOptions& o) { o.hiddenWindow = true; }, nullptr, true},
      {"offscreen", [](PlayerOptions&) {}, "offscreen", true},
      {"dummy, any case", [](PlayerOptions&) {}, "DUMMY", true},
      {"test play alone", [](PlayerOptions& o) { o.testPlay = true; }, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerOptions o;
    c.set(o);
    EXPECT_EQ(IsUnattendedRun(o, c.driver), c.unattended);
    ApplyUnattendedRun(o, c.driver);
    EXPECT_EQ(ErrorBoxUnattended(), c.unattended);
  }
  SetErrorBoxUnattended(false);
}

}  // namespace
