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
      {"a list naming offscreen", [](PlayerOptions&) {}, "x11,offscreen", true},
      {"a list of window drivers", [](PlayerOptions&) {}, "x11,wayland", false},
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

// Only --hidden or a driver named in the environment that shows nothing asks for a run that
// nobody sees; a frame limit, a key script or a screenshot still want a window when there is
// a display.
TEST(UnattendedRun, OnlyHiddenOrAHeadlessDriverAsksForNoWindow) {
  struct Case {
    const char* name;
    void (*set)(PlayerOptions&);
    const char* driver;
    bool asked;
  };
  const Case cases[] = {
      {"plain run", [](PlayerOptions&) {}, nullptr, false},
      {"empty driver", [](PlayerOptions&) {}, "", false},
      {"window driver", [](PlayerOptions&) {}, "x11", false},
      {"frames, keys and a screenshot",
       [](PlayerOptions& o) {
         o.frames = 1;
         o.keysFile = "a.keys";
         o.screenshot = "a.png";
       },
       nullptr, false},
      {"hidden", [](PlayerOptions& o) { o.hiddenWindow = true; }, nullptr, true},
      {"offscreen", [](PlayerOptions&) {}, "offscreen", true},
      {"dummy, any case", [](PlayerOptions&) {}, "Dummy", true},
      {"evdev", [](PlayerOptions&) {}, "evdev", true},
      {"a list ending in dummy", [](PlayerOptions&) {}, "wayland,x11,dummy", true},
      {"a name that only starts like one", [](PlayerOptions&) {}, "offscreenx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerOptions o;
    c.set(o);
    EXPECT_EQ(HeadlessRunAsked(o, c.driver), c.asked);
  }
}

}  // namespace
