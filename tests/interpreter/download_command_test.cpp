// The download command: what it hands the download service, through a recording starter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/variable_id.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/commands_download.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "support/game_state_fixture.h"

namespace {

std::vector<DownloadRequest> g_started;
bool g_answer = true;

bool RecordStart(const DownloadRequest& request) {
  g_started.push_back(request);
  return g_answer;
}

class DownloadCommandTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    SceneNumber = 1;  // reports are shown only while a game runs
    g_started.clear();
    g_answer = true;
    SetDownloadStarter(RecordStart);
  }
  void TearDown() override {
    SetDownloadStarter(nullptr);
    GameStateTest::TearDown();
  }
  void Run(std::vector<int32_t> args, std::vector<std::string> strings) {
    command_.args = std::move(args);
    command_.args.insert(command_.args.begin(), 260);
    command_.strings = std::move(strings);
    in_.currentCommand = &command_;
    const CommandRow& row = FindCommandRow(260);
    ASSERT_NE(row.handler, nullptr);
    EXPECT_TRUE(row.handler(in_));
  }
  Game_EventInterpreter in_;
  EventCommand command_;
};

// args after the code: [1] flags, [2] target, [3] options.
constexpr int32_t kWait = 2;
constexpr int32_t kFormQuery = 1 << 2;
constexpr int32_t kPost = 1 << 4;

TEST_F(DownloadCommandTest, TargetMinusFourStartsAndReportsNothing) {
  Run({0, -4, kPost}, {"http://h/x", "../../etc/passwd", "body"});
  EXPECT_TRUE(g_started.empty());
  EXPECT_TRUE(LastErrorText.empty());
}

TEST_F(DownloadCommandTest, QueryIsFormEncodedAfterTheFirstQuestionMark) {
  Run({0, -1, kFormQuery}, {"http://h/a b?x=1 2", "f.txt"});
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].url, "http://h/a b?x=1+2");
}

TEST_F(DownloadCommandTest, PostNeedsItsThirdString) {
  struct Case {
    std::vector<std::string> strings;
    bool post;
    const char* content;
  };
  const Case cases[] = {
      {{"http://h/x", "f.txt"}, false, ""},
      {{"http://h/x", "f.txt", "a=1"}, true, "a=1"},
  };
  for (const Case& c : cases) {
    g_started.clear();
    Run({0, -1, kPost}, c.strings);
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].post, c.post);
    EXPECT_EQ(g_started[0].content, c.content);
  }
}

TEST_F(DownloadCommandTest, WaitHandsTheInterpretersId) {
  Run({kWait, -1}, {"http://h/x", "f.txt"});
  Run({0, -1}, {"http://h/x", "f.txt"});
  ASSERT_EQ(g_started.size(), 2u);
  EXPECT_EQ(g_started[0].waiter, in_.Id());
  EXPECT_NE(g_started[0].waiter.generation, 0u);
  EXPECT_EQ(g_started[1].waiter.generation, 0u);
}

TEST_F(DownloadCommandTest, RelativeSelfVariableNamesTheRunningCommonEvent) {
  in_.commonEventId = 12;
  Run({1, variable_id::kThisCommonSelfFirst + 3}, {"http://h/x", ""});
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].stringVariable, CommonSelfVariableId<int32_t>(12, 3));
  EXPECT_TRUE(g_started[0].textOnly);
}

// A destination outside the game folder is the command's own to refuse, in test play or not:
// reported with the destination as the detail, nothing handed to the service, and the
// result -1, so that a game waiting for the result sees the failure. A download still
// running keeps its own result.
TEST_F(DownloadCommandTest, DestinationOutsideTheGameFolderIsReportedAndFails) {
  struct Case {
    const char* destination;
    int testPlay;
    bool running;  // an earlier download is still active
  };
  const Case cases[] = {{"../x", 0, false}, {"/tmp/x", 0, false}, {"..\\x", 1, false},
                        {"C:/x", 1, false}, {"../x", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.destination) + (c.testPlay ? " in test play" : "") + (c.running ? " while running" : ""));
    TestPlayFlag = c.testPlay;
    g_started.clear();
    Download.active = c.running;
    Download.Publish(DownloadState::kResult, c.running ? 0 : 1);  // running, or an earlier success
    LastErrorText.clear();
    Run({kWait, -1}, {"http://h/x", c.destination});
    EXPECT_TRUE(g_started.empty());
    EXPECT_EQ(LastErrorText.rfind(std::string(GetMessageText(L"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)")) +
                                      "\n" + c.destination + "\n",
                                  0),
              0u)
        << LastErrorText;
    EXPECT_EQ(Download.Published(DownloadState::kResult), c.running ? 0 : -1);
    EXPECT_EQ(Download.active, c.running);
    EXPECT_EQ(in_.waitDownload, 0);
    Download.active = false;
  }
  TestPlayFlag = 0;
}

TEST_F(DownloadCommandTest, RefusedStartReportsTheUrlAsWritten) {
  g_answer = false;
  Run({0, -1}, {"http://h/\\v[1]", "f.txt"});
  EXPECT_EQ(LastErrorText, GetMessageText(L"前のインターネット接続が未終了です、以下のURLに接続できませんでした") +
                              std::string("\nhttp://h/\\v[1]\n"));
}

}  // namespace
