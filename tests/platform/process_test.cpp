// Starting the program's own executable again: here the test program itself, listing one
// test, in a folder of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "platform/dx_process.h"
#include "support/game_state_fixture.h"

namespace {

int WaitFor(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(DxProcess, TheOwnProgramStartsAgainInTheGivenFolder) {
  const auto folder = testsupport::MakeScratchFolder("restart");
  const int pid = DxStartOwnProgram({"--gtest_list_tests", "--gtest_filter=DxProcess.*"}, folder.string());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitFor(pid), 0);
  const int missing = DxStartOwnProgram({"--gtest_list_tests"}, (folder / "gone").string());
  ASSERT_GT(missing, 0);
  EXPECT_EQ(WaitFor(missing), 127) << "a folder that is not there: the child gives up";
  testsupport::RemoveScratchFolder(folder);
}

}  // namespace
