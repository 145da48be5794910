#include "platform/software_rasterizer.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kit_fixture.h"

namespace {

TEST(SoftwareRasterizer, OneThreadPerScreenOfPixelsAndNoMoreThanProcessors) {
  struct Case {
    int64_t pixels;
    int processors;
    int threads;
  } cases[] = {
      {640 * 480, 8, 1},    {1024 * 768, 8, 1},  {1280 * 1024, 8, 1}, {1280 * 1024 + 1, 8, 2},
      {1920 * 1080, 8, 2},  {2560 * 1440, 8, 3}, {3840 * 2160, 8, 7}, {3840 * 2160, 2, 2},
      {7680 * 4320, 64, 26}, {0, 8, 1},          {640 * 480, 0, 1},   {3840 * 2160, -1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SoftwareRasterizerThreads(c.pixels, c.processors), c.threads) << c.pixels << " on " << c.processors;
}

// The drawing threads of the running software rasteriser, named llvmpipe-N.
int RasterizerThreadsRunning() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(tasks)) {
      std::string name;
      std::getline(std::ifstream(std::string("/proc/self/task/") + e->d_name + "/comm"), name);
      if (name.rfind("llvmpipe-", 0) == 0) ++count;
    }
    ::closedir(tasks);
  }
  return count;
}

class SoftwareRasterizerKit : public KitTest {};

// The count reaches the driver: it is set before the GL context is made.
TEST_F(SoftwareRasterizerKit, TheDriverDrawsWithTheChosenCount) {
  const int running = RasterizerThreadsRunning();
  if (running == 0) GTEST_SKIP() << "the window is not drawn by llvmpipe";
  const char* chosen = std::getenv("LP_NUM_THREADS");
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(running, std::atoi(chosen));
}

TEST_F(SoftwareRasterizerKit, ACountTheUserSetIsKept) {
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::string saved = before ? before : "";
  ::setenv("LP_NUM_THREADS", "5", 1);
  ChooseSoftwareRasterizerThreads();
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "5");
  ::unsetenv("LP_NUM_THREADS");
  ChooseSoftwareRasterizerThreads();
  // The off-screen driver's one display is smaller than a thread's share.
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "1");
  if (before) ::setenv("LP_NUM_THREADS", saved.c_str(), 1);
}

}  // namespace
