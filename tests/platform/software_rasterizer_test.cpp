#include "platform/software_rasterizer.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kit_fixture.h"

namespace {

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

// The GL driver that draws the kit's window, as it names itself.
std::string GlRenderer() {
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// The software rasteriser starts no drawing threads: the frame is drawn, and its fence
// signalled, on the thread that presents it (a driver thread once wrote into a freed fence
// there after some 22,000 frames).
TEST_F(SoftwareRasterizerKit, TheDriverDrawsOnTheCallingThread) {
  DxClearDrawScreen();
  ASSERT_EQ(DxPresent(), 0);
  if (GlRenderer().find("llvmpipe") == std::string::npos) GTEST_SKIP() << "the window is drawn by " << GlRenderer();
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "0");
  EXPECT_EQ(RasterizerThreadsRunning(), 0);
}

TEST_F(SoftwareRasterizerKit, ACountTheUserSetIsKept) {
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::string saved = before ? before : "";
  ::setenv("LP_NUM_THREADS", "5", 1);
  ChooseSoftwareRasterizerThreads();
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "5");
  ::unsetenv("LP_NUM_THREADS");
  ChooseSoftwareRasterizerThreads();
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "0");
  if (before) ::setenv("LP_NUM_THREADS", saved.c_str(), 1);
}

}  // namespace
