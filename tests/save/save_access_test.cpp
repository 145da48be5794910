// A file at a save's name that the player cannot read, that is write-protected, or that is
// no regular file at all is never replaced: a single-value write (222), a read (221), a save
// made at once or in the background and a load each leave it as it was, with one report. A
// save folder that is a link carries no read and no write out of the game folder, and a
// single-value write that failed is not answered by later reads.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "save_fixture.h"

using namespace savetest;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kUnprivileged = 65534;

uint64_t NoRoom(const std::string&) { return 0; }

// What stands at a name, as it is seen from outside the player: its kind and mode, its bytes
// or the link's target.
struct Standing {
  mode_t mode = 0;
  std::string bytes;
  std::string linkTarget;
  bool operator==(const Standing&) const = default;
};

Standing LookAt(const fs::path& path) {
  Standing s;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return s;
  s.mode = st.st_mode;
  if (S_ISREG(st.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    s.bytes.assign(std::istreambuf_iterator<char>(in), {});
  } else if (S_ISLNK(st.st_mode)) {
    s.linkTarget = fs::read_symlink(path).string();
  }
  return s;
}

// Every name below a folder with what stands there (links not followed).
std::vector<std::pair<std::string, Standing>> Tree(const fs::path& folder) {
  std::vector<std::pair<std::string, Standing>> tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    tree.emplace_back(fs::relative(it->path(), folder).string(), LookAt(it->path()));
  std::sort(tree.begin(), tree.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return tree;
}

void ChownTree(const fs::path& folder, uid_t user) {
  ::lchown(folder.c_str(), user, user);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    ::lchown(it->path().c_str(), user, user);
}

// Runs the case's operation: as it is when the test runs unprivileged, else in a child that
// drops to an unprivileged account (which permissions stop, as root is not stopped). True when
// the operation answered as expected.
bool RunAsPlayer(bool dropPrivileges, const fs::path& folder, const std::function<bool()>& run) {
  if (!dropPrivileges || ::geteuid() != 0) return run();
  ChownTree(folder, kUnprivileged);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivileged) != 0 || ::setuid(kUnprivileged) != 0) ::_exit(2);
    ::_exit(run() ? 0 : 1);
  }
  int status = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > giveUp) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ChownTree(folder, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SaveAccessTest : public SaveTest {
 protected:
  void TearDown() override {
    SetSaveFreeSpaceProbe(nullptr);
    std::error_code ec;
    fs::remove_all(Outside(), ec);
    SaveTest::TearDown();
  }
  // Each case takes a slot of its own: a report made again and again in a row is counted
  // rather than logged.
  fs::path Slot(int slot) const { return folder_ / "Save" / ("SaveData" + std::string(slot < 10 ? "0" : "") +
                                                            std::to_string(slot) + ".sav"); }
  fs::path Outside() const { return folder_.parent_path() / (folder_.filename().string() + "-outside"); }
  // The slot holds a save of live state 1; the cache knows nothing of it; the live game is 2.
  void SaveSlot(int slot) {
    SceneRequests.reloadPending = false;  // an applied load of the case before asked for it
    fs::remove_all(folder_ / "Save");
    LiveSaveManager.Clear();
    MakeLiveState(1);
    ASSERT_TRUE(SaveGame(slot, "Save/SaveData"));
    LiveSaveManager.Clear();
    MakeLiveState(2);
  }
};

struct Operation {
  const char* name;
  // Runs the command; true when it answered as it should for a file it cannot use (or, with
  // `readable`, for a write-protected save it may read).
  std::function<bool(int slot, bool readable)> run;
  bool reportsReadable;  // a readable, write-protected save is reported too
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"a single-value write (222)",
       [](int slot, bool) {
         WriteSaveVariable(slot, kVar + 3, 77, "Save/SaveData");
         FlushSaveFileWrites();  // the frame's end
         return true;
       },
       true},
      {"a single-value read (221)",
       [](int slot, bool readable) { return ReadSaveVariable(slot, kVar + 3, "Save/SaveData") == (readable ? 1 : 0); },
       false},
      {"a save made at once", [](int slot, bool) { return !SaveGame(slot, "Save/SaveData"); }, true},
      {"a save in the background",
       [](int slot, bool) {
         const bool started = StartSaveGame(slot, "Save/SaveData");
         return !(LiveSaveManager.SettleAllWrites() && started);
       },
       true},
      {"a load", [](int slot, bool readable) { return LoadGame(slot, true, false, "Save/SaveData") == readable; },
       false},
  };
  return operations;
}

TEST_F(SaveAccessTest, ASaveThatCannotBeUsedIsReportedAndLeftAsItIs) {
  struct Kind {
    const char* name;
    std::function<void(const fs::path& slot, const fs::path& outside)> make;
    bool unreadable;  // the player's account may not read it (root may: run unprivileged)
    bool readable;    // a save the player may read, write-protected
  };
  const std::vector<Kind> kinds = {
      {"mode 0200", [](const fs::path& slot, const fs::path&) { ::chmod(slot.c_str(), 0200); }, true, false},
      {"mode 0000", [](const fs::path& slot, const fs::path&) { ::chmod(slot.c_str(), 0000); }, true, false},
      {"mode 0444", [](const fs::path& slot, const fs::path&) { ::chmod(slot.c_str(), 0444); }, false, true},
      {"a named pipe",
       [](const fs::path& slot, const fs::path&) {
         fs::remove(slot);
         ASSERT_EQ(::mkfifo(slot.c_str(), 0644), 0);
       },
       false, false},
      {"a link to a save outside",
       [](const fs::path& slot, const fs::path& outside) {
         fs::create_directories(outside);
         fs::rename(slot, outside / "SaveData01.sav");
         fs::create_symlink(outside / "SaveData01.sav", slot);
       },
       false, false},
      {"a folder",
       [](const fs::path& slot, const fs::path&) {
         fs::remove(slot);
         fs::create_directories(slot / "inside");
       },
       false, false},
  };
  int slot = 0;
  for (const Kind& kind : kinds) {
    for (const Operation& op : Operations()) {
      SCOPED_TRACE(std::string(kind.name) + ", " + op.name);
      ++slot;
      fs::remove_all(Outside());
      SaveSlot(slot);
      kind.make(Slot(slot), Outside());
      const auto before = Tree(folder_ / "Save");
      const auto outsideBefore = Tree(Outside());
      const int reports = ReportsLogged();

      EXPECT_TRUE(RunAsPlayer(kind.unreadable, folder_, [&] { return op.run(slot, kind.readable); }));

      EXPECT_EQ(Tree(folder_ / "Save"), before);
      EXPECT_EQ(Tree(Outside()), outsideBefore);
      const int expected = kind.readable && !op.reportsReadable ? 0 : 1;
      EXPECT_EQ(ReportsLogged(), reports + expected);
      ::chmod(Slot(slot).c_str(), 0644);
    }
  }
}

// The save folder is a link to a folder outside the game folder that holds a save: nothing is
// read from it, nothing written or made in it, and each command says so once.
TEST_F(SaveAccessTest, ASaveFolderThatIsALinkCarriesNothingOutside) {
  std::vector<Operation> operations = Operations();
  operations.push_back({"a 222 into a new file in a new folder",
                        [](int, bool) {
                          WriteSaveVariable(0, kVar + 3, 5, "Save/New/Extra.sav");
                          FlushSaveFileWrites();
                          return true;
                        },
                        true});
  int slot = 0;
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    ++slot;
    fs::remove_all(Outside());
    SaveSlot(slot);
    fs::rename(folder_ / "Save", Outside());
    fs::create_symlink(Outside(), folder_ / "Save");
    const auto outsideBefore = Tree(Outside());
    const int reports = ReportsLogged();

    EXPECT_TRUE(op.run(slot, false));

    EXPECT_EQ(Tree(Outside()), outsideBefore);
    EXPECT_TRUE(fs::is_symlink(folder_ / "Save"));
    EXPECT_EQ(ReportsLogged(), reports + 1);
    ExpectLiveState(2);
    fs::remove(folder_ / "Save");
  }
}

// A single-value write whose file could not be written (the disk full, the file
// write-protected) is not answered from memory afterwards: the slot reads what its file holds,
// whether the write was made at once (the slot not read before) or at the frame's end.
TEST_F(SaveAccessTest, AFailedSingleValueWriteIsNotAnsweredByLaterReads) {
  struct Case {
    bool diskFull;
    bool readBefore;
  };
  int slot = 0;
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.diskFull ? "a full disk" : "a write-protected save") +
                 (c.readBefore ? ", read before" : ""));
    ++slot;
    SaveSlot(slot);
    if (c.readBefore) {
      ASSERT_EQ(ReadSaveVariable(slot, kVar + 3, "Save/SaveData"), 1);
    }
    if (c.diskFull) SetSaveFreeSpaceProbe(NoRoom);
    else ::chmod(Slot(slot).c_str(), 0444);
    const Standing file = LookAt(Slot(slot));
    const int reports = ReportsLogged();

    WriteSaveVariable(slot, kVar + 3, 5, "Save/SaveData");
    WriteSaveString(slot, kString + 2, "never written", "Save/SaveData");
    FlushSaveFileWrites();  // the frame's end
    EXPECT_EQ(ReportsLogged(), reports + (c.readBefore ? 1 : 2));

    EXPECT_EQ(ReadSaveVariable(slot, kVar + 3, "Save/SaveData"), 1);
    EXPECT_EQ(ReadSaveString(slot, kString + 2, "Save/SaveData"), "text 1");
    FlushSaveFileWrites();
    EXPECT_EQ(ReadSaveVariable(slot, kVar + 3, "Save/SaveData"), 1);
    EXPECT_EQ(LookAt(Slot(slot)), file);
    SetSaveFreeSpaceProbe(nullptr);
    ::chmod(Slot(slot).c_str(), 0644);
  }
}

}  // namespace
