// Which runs of the player have nobody at the keys (and so never wait for one).
#include "app/unattended_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/error_box.h"
#include "foundation/error_report.h"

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

// The start goes on to its window only on a driver that shows one, or on one that shows
// nothing when that was asked for. Otherwise it ends with one report naming the display
// variables, the driver and --hidden: also when the video did not start at all, as when
// SDL_VIDEODRIVER forces "x11" or "wayland" and there is no display to reach.
TEST(UnattendedRun, AWindowNobodyCanSeeEndsTheStartWithTheNoDisplayReport) {
  struct Case {
    const char* name;
    bool hidden;
    const char* asked;   // SDL_VIDEODRIVER
    const char* driver;  // the driver the video runs on; "" when it did not start
    bool goesOn;
    const char* named;   // the driver the report names
  };
  const Case cases[] = {
      {"a window driver", false, nullptr, "x11", true, nullptr},
      {"a forced window driver", false, "wayland", "wayland", true, nullptr},
      {"hidden, on a driver that shows nothing", true, nullptr, "offscreen", true, nullptr},
      {"a driver that shows nothing, asked for", false, "offscreen", "offscreen", true, nullptr},
      {"fallen back to a driver that shows nothing", false, nullptr, "offscreen", false, "offscreen"},
      {"x11 forced, no display", false, "x11", "", false, "x11"},
      {"wayland forced, no display", false, "wayland", "", false, "wayland"},
      {"x11 forced, no display, hidden", true, "x11", "", false, "x11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerOptions o;
    o.hiddenWindow = c.hidden;
    std::vector<CapturedReport> reports;
    CaptureReportsOfThisThread(&reports);
    const bool goesOn = WindowCanBeSeen(o, c.asked, c.driver);
    CaptureReportsOfThisThread(nullptr);
    EXPECT_EQ(goesOn, c.goesOn);
    if (c.goesOn) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(reports.size(), 1u);
    const std::string& text = reports[0].message;
    for (const std::string want : {"WAYLAND_DISPLAY", "--hidden", c.named})
      EXPECT_NE(text.find(want), std::string::npos) << want << " in " << text;
  }
}

}  // namespace
