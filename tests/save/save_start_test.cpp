// The save subsystem's start-up reads nothing from the save files and reserves nothing for
// the saves to come: a file that claims a huge image, or a sparse file that seems to hold
// one, costs start-up no memory.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "save/save_file_format.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint32_t kClaimed = 256u << 20;

// The resident memory of this process, in bytes.
uint64_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// A 1 MB compressed file whose size fields claim an image of 256 MiB, within the bounds its
// own size and the compressor's best ratio allow.
std::vector<uint8_t> ClaimingFile() {
  const uint32_t block = kClaimed / kLz4BestRatio + 4096;
  std::vector<uint8_t> f(kSaveSizeFieldsEnd + block, 0x11);
  f[kHeadKey0] = 1;
  f[kHeadKey1] = 2;
  f[kHeadKey5] = 3;
  f[kHeadMode] = kSaveModeCompressed2;
  for (int i = 0; i < 4; ++i) {
    f[kSaveHeadSize + i] = static_cast<uint8_t>(kClaimed >> (8 * i));
    f[kSaveHeadSize + 4 + i] = static_cast<uint8_t>(block >> (8 * i));
  }
  const uint8_t key[3] = {1, 2, 3};
  SaveRangeTransform(f.data(), kSaveHeadSize, f.size(), key, 2);
  return f;
}

class SaveStartTest : public SaveTest {
 protected:
  // Runs the save subsystem's start in a child process, which then lives a few frames of a
  // game that has not saved yet; answers how much its resident memory grew meanwhile.
  uint64_t StartGrowth() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      const uint64_t before = ResidentBytes();
      StartSaveManager();
      for (int frame = 0; frame < 10; ++frame) {
        FlushSaveFileWrites();  // the frame's end
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      const uint64_t after = ResidentBytes();
      const uint64_t growth = after > before ? after - before : 0;
      (void)!::write(fds[1], &growth, sizeof growth);
      ::_exit(0);
    }
    ::close(fds[1]);
    uint64_t growth = UINT64_MAX;
    EXPECT_EQ(::read(fds[0], &growth, sizeof growth), static_cast<ssize_t>(sizeof growth));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return growth;
  }
};

TEST_F(SaveStartTest, SaveFilesThatClaimLargeImagesCostStartUpNoMemory) {
  std::filesystem::create_directories(folder_ / "Save");
  const uint64_t empty = StartGrowth();

  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  const std::vector<Case> cases = {
      {"a file claiming 256 MiB", [this](const std::filesystem::path& p) {
         const std::vector<uint8_t> file = ClaimingFile();
         WriteBytes(std::filesystem::relative(p, folder_).string(), file);
       }},
      {"a sparse file of 256 MiB", [](const std::filesystem::path& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kClaimed)), 0);
         ::close(fd);
       }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder_ / "Save");
    std::filesystem::create_directories(folder_ / "Save");
    for (const char* name : {"SaveData01.sav", "SaveData02.sav", "SaveData03.sav"}) c.make(folder_ / "Save" / name);
    const uint64_t growth = StartGrowth();
    EXPECT_LT(growth, empty + 16 * kMiB) << c.name << ": " << growth / kMiB << " MiB against " << empty / kMiB;
  }
}

}  // namespace
