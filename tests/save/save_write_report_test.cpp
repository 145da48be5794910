// A single-value write (222) to a save that cannot be written is reported once for the
// command: at its line when the file is written at once, never again by the frame's flush
// for the same command; a later command gives its own report.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

uint64_t NoRoom(const std::string&) { return 0; }

bool SetImmutable(const std::filesystem::path& folder, bool on) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

bool CanMakeFileIn(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / "probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// A folder nothing can be made in: without write permission, and for a user whom
// permissions do not stop (root), unchangeable as well. False when neither holds here.
bool MakeReadOnly(const std::filesystem::path& folder) {
  ::chmod(folder.c_str(), 0555);
  if (!CanMakeFileIn(folder)) return true;
  return SetImmutable(folder, true) && !CanMakeFileIn(folder);
}

void MakeWritable(const std::filesystem::path& folder) {
  SetImmutable(folder, false);
  ::chmod(folder.c_str(), 0755);
}

class SaveWriteReportTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    RegisterCommandFamilies();
  }
  void TearDown() override {
    MakeWritable(folder_ / "Save");
    SetSaveFreeSpaceProbe(nullptr);
    SaveTest::TearDown();
  }
  void Run(std::vector<int32_t> args) {
    EventCommand command;
    command.args = std::move(args);
    in_.currentCommand = &command;
    EXPECT_TRUE(FindCommandRow(command.args[0]).handler(in_));
    in_.currentCommand = nullptr;
  }
  Game_EventInterpreter in_;
};

TEST_F(SaveWriteReportTest, OneFailedWriteOfOneValueIsReportedOnce) {
  struct Case {
    const char* name;
    std::function<bool(const std::filesystem::path& save)> prepare;  // false: cannot be made here
    const wchar_t* report;  // null: the write succeeds
  };
  const wchar_t* kAccess = L"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください";
  const std::vector<Case> cases = {
      {"a writable folder", [](const std::filesystem::path&) { return true; }, nullptr},
      {"a read-only Save folder",
       [](const std::filesystem::path& save) {
         std::filesystem::create_directories(save);
         return MakeReadOnly(save);
       },
       kAccess},
      {"a full disk",
       [](const std::filesystem::path&) {
         SetSaveFreeSpaceProbe(NoRoom);
         return true;
       },
       L"セーブ処理エラー：ハードディスク容量が足りませんでした"},
      {"a file where the Save folder should be",
       [](const std::filesystem::path& save) {
         std::ofstream(save) << "not a folder";
         return std::filesystem::is_regular_file(save);
       },
       kAccess},
  };
  const std::filesystem::path save = folder_ / "Save";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveSaveManager.Clear();
    MakeWritable(save);
    std::filesystem::remove_all(save);
    SetSaveFreeSpaceProbe(nullptr);
    if (!c.prepare(save)) {
      std::cout << "skipped: " << c.name << " cannot be made here\n";
      continue;
    }
    const int before = ReportsLogged();
    LastErrorText.clear();
    SetVariable(kVar + 1, 41);
    Run({222, kVar + 1, 1, kVar + 3});
    FlushSaveFileWrites();  // the frame's end
    const int failed = c.report ? 1 : 0;
    EXPECT_EQ(ReportsLogged(), before + failed) << LastErrorText;
    if (c.report) {
      EXPECT_TRUE(Reported(M(c.report))) << LastErrorText;
    }

    // A later command (the next frame) is reported for itself, once.
    LastErrorText.clear();
    SetVariable(kVar + 1, 42);
    Run({222, kVar + 1, 1, kVar + 3});
    FlushSaveFileWrites();
    EXPECT_EQ(ReportsLogged(), before + 2 * failed) << LastErrorText;
    if (c.report) {
      EXPECT_TRUE(Reported(M(c.report))) << LastErrorText;
      EXPECT_FALSE(Exists("Save/SaveData01.sav"));
    } else {
      LiveSaveManager.Clear();
      EXPECT_EQ(ReadSaveVariable(1, kVar + 3, "Save/SaveData"), 42);
    }
    MakeWritable(save);
    SetSaveFreeSpaceProbe(nullptr);
  }
}

}  // namespace
