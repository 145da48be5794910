// The foundation's hooks: what holds while no higher floor has registered, and that a
// registered routine is the one called.
#include <gtest/gtest.h>

#include <string>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/message_lookup.h"
#include "foundation/save_buffer.h"
#include "foundation_fixture.h"

namespace {

int flushCount = 0;

// Starts each test with no hook registered; the next fixture registers them again.
class HookDefaultsTest : public WindowGameFolderTest {
 protected:
  void SetUp() override {
    WindowGameFolderTest::SetUp();
    ReportHooks = ErrorReportHooks{};
    SetMessageLookup(nullptr);
    flushCount = 0;
  }
  void TearDown() override {
    SetSaveFlushHook(nullptr);
    WindowGameFolderTest::TearDown();
    RegisterSubsystemHooks();
  }
};

TEST_F(HookDefaultsTest, MessageLookupAnswersTheKeyUntilATableIsRegistered) {
  EXPECT_STREQ(LookUpMessage(L"書き込みエラー"), "書き込みエラー");
  SetMessageLookup([](const std::wstring&) { return "looked up"; });
  EXPECT_STREQ(LookUpMessage(L"書き込みエラー"), "looked up");
}

TEST_F(HookDefaultsTest, ReportWithoutHooksIsLoggedButNeitherDroppedNorWaitedFor) {
  SceneNumber = 0;  // only the display's hook drops reports outside a game
  dxtest::PushKeyState({});
  ReportError(false, "m", "d", "l");
  EXPECT_TRUE(Exists("Game_ErrorLog.txt"));
  EXPECT_EQ(LastErrorText, "m\nd\nl");
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 1u);  // no key wait
  EXPECT_EQ(ProcessingLocation(false), "");
}

TEST_F(HookDefaultsTest, SaveFlushRunsTheRegisteredRoutineOnlyForFlushingReports) {
  FlushSaveFileWrites();  // nothing registered: nothing happens
  SetSaveFlushHook([] { ++flushCount; });
  ReportError(false, "m", "d", "l");
  EXPECT_EQ(flushCount, 0);
  ReportError(true, "m", "d", "l");
  EXPECT_EQ(flushCount, 1);
}

}  // namespace
