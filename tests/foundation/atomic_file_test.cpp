#include "foundation/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/stale_temporaries.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("atomic_file_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The name the next write of the target in this process takes.
  static std::string NextTemporaryOf(const std::string& target) {
    const std::string now = AtomicTemporaryName(target);  // "<target>.<pid>-<n>.tmp"
    const size_t dash = now.rfind('-');
    const uint64_t n = std::stoull(now.substr(dash + 1, now.size() - dash - 1 - 4));
    return now.substr(0, dash + 1) + std::to_string(n + 1) + ".tmp";
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, WritesAndReplacesWithoutATemporaryFileLeft) {
  const std::string target = Path("a.txt");
  ASSERT_EQ(WriteFileAtomically(target, std::string_view("first")), AtomicWriteResult::kWritten);
  EXPECT_EQ(Read(target), "first");
  ASSERT_EQ(WriteFileAtomically(target, std::string_view("second, longer")), AtomicWriteResult::kWritten);
  EXPECT_EQ(Read(target), "second, longer");
  ASSERT_EQ(WriteFileAtomically(target, std::string_view("")), AtomicWriteResult::kWritten);
  EXPECT_EQ(Read(target), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(AtomicFileTest, AFailureKeepsTheOldTargetAndLeavesNoTemporaryFile) {
  // A folder in the target's place cannot be replaced by a file.
  const std::string folder = Path("taken");
  fs::create_directories(folder + "/inside");
  EXPECT_EQ(WriteFileAtomically(folder, std::string_view("x")), AtomicWriteResult::kCannotWrite);
  EXPECT_TRUE(fs::is_directory(folder + "/inside"));
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
  // A missing folder: nothing is made.
  EXPECT_EQ(WriteFileAtomically(Path("none/b.txt"), std::string_view("x")), AtomicWriteResult::kCannotWrite);
  EXPECT_FALSE(fs::exists(Path("none")));
  // A name with no room for a temporary beside it (past the longest name a folder holds).
  const std::string longest = Path(std::string(250, 'n'));
  std::ofstream(longest) << "old";
  EXPECT_EQ(WriteFileAtomically(longest, std::string_view("new")), AtomicWriteResult::kCannotWrite);
  EXPECT_EQ(Read(longest), "old");
}

// The write's progress is told after each piece of the bytes, the flush and the rename.
TEST_F(AtomicFileTest, ProgressIsToldStepByStep) {
  for (const size_t pieces : {size_t{0}, size_t{1}, size_t{3}}) {
    const std::vector<uint8_t> bytes(pieces * kAtomicWritePiece, 7);
    int told = 0;
    ASSERT_EQ(WriteFileAtomically(Path("p.bin"), bytes, [&] { ++told; }), AtomicWriteResult::kWritten);
    EXPECT_EQ(told, static_cast<int>(pieces) + 2) << pieces;
    EXPECT_EQ(fs::file_size(Path("p.bin")), bytes.size());
  }
}

// Whatever stands at a temporary's name (another write's file, a killed write's leftover, a
// named pipe, a folder, a link) is never opened, taken or removed: the write takes a name of
// its own and lands, and what stood there stays as it was.
TEST_F(AtomicFileTest, WhatStandsAtATemporaryNameIsNeverTaken) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // puts it at the temporary's name
  };
  std::ofstream(Path("victim.txt")) << "keep";
  const std::vector<Case> cases = {
      {"another write's file", [](const std::string& t) { std::ofstream(t) << "half a save"; }},
      {"a named pipe", [](const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); }},
      {"a folder", [](const std::string& t) { fs::create_directories(t + "/inside"); }},
      {"a link", [this](const std::string& t) { fs::create_symlink(Path("victim.txt"), t); }},
  };
  for (const Case& c : cases) {
    const std::string target = Path(std::string("t_") + std::to_string(&c - cases.data()) + ".sav");
    std::ofstream(target) << "old";
    // The next name this process's writer takes, and the older form of the name.
    const std::vector<std::string> taken = {NextTemporaryOf(target), target + ".tmp"};
    for (const std::string& t : taken) c.make(t);
    EXPECT_EQ(WriteFileAtomically(target, std::string_view("new")), AtomicWriteResult::kWritten) << c.name;
    EXPECT_EQ(Read(target), "new") << c.name;
    for (const std::string& t : taken) EXPECT_TRUE(fs::exists(fs::symlink_status(t))) << c.name;
    if (fs::is_regular_file(fs::symlink_status(taken[0]))) {
      EXPECT_EQ(Read(taken[0]), "half a save");
    }
  }
  EXPECT_EQ(Read(Path("victim.txt")), "keep");
}

// Start-up's clean-up takes every kind of leftover at a temporary's name but folders, without
// opening any, and nothing that is not a temporary of the kind asked for, nor a temporary a
// process still running is writing.
TEST_F(AtomicFileTest, StaleTemporariesOfEveryKindButFoldersAreRemoved) {
  std::ofstream(Path("SaveData01.sav.tmp")) << "half";
  ASSERT_EQ(::mkfifo(Path("SaveData02.sav.tmp").c_str(), 0644), 0);
  fs::create_symlink(Path("SaveData01.sav"), Path("SaveData03.sav.tmp"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("SaveData04.sav.tmp");
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  fs::create_directories(Path("SaveData05.sav.tmp"));
  std::ofstream(Path("SaveData01.sav")) << "whole";
  std::ofstream(Path("notes.txt.tmp")) << "another kind";
  // The writer's own form: a process that is gone (no process id reaches 2^22), this process
  // (it has written nothing yet where start-up looks), and one still running (its parent).
  std::ofstream(Path("SaveData06.sav.4194304-3.tmp")) << "a killed write's";
  ASSERT_EQ(::mkfifo(Path("SaveData07.sav.4194304-4.tmp").c_str(), 0644), 0);
  const std::string own = "SaveData08.sav." + std::to_string(::getpid()) + "-1.tmp";
  std::ofstream(Path(own)) << "an earlier process's";
  const std::string running = "SaveData09.sav." + std::to_string(::getppid()) + "-1.tmp";
  std::ofstream(Path(running)) << "being written";

  EXPECT_EQ(RemoveStaleTemporaryFiles(dir_.string(), ".sav"), 7);
  ::close(sock);
  for (const std::string& gone : {std::string("SaveData01.sav.tmp"), std::string("SaveData02.sav.tmp"),
                                  std::string("SaveData03.sav.tmp"), std::string("SaveData04.sav.tmp"),
                                  std::string("SaveData06.sav.4194304-3.tmp"),
                                  std::string("SaveData07.sav.4194304-4.tmp"), own})
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path(gone)))) << gone;
  EXPECT_TRUE(fs::is_directory(Path("SaveData05.sav.tmp")));
  EXPECT_EQ(Read(Path("SaveData01.sav")), "whole");
  EXPECT_TRUE(fs::exists(Path("notes.txt.tmp")));
  EXPECT_EQ(Read(Path(running)), "being written");
}

// The names: each write's own, and read back by the clean-up.
TEST_F(AtomicFileTest, TemporaryNamesAreEachWritesOwn) {
  const std::string first = AtomicTemporaryName("SaveData01.sav");
  EXPECT_NE(first, AtomicTemporaryName("SaveData01.sav"));
  std::string target;
  pid_t writer = -1;
  ASSERT_TRUE(ParseAtomicTemporaryName(first, target, writer));
  EXPECT_EQ(target, "SaveData01.sav");
  EXPECT_EQ(writer, ::getpid());
  ASSERT_TRUE(ParseAtomicTemporaryName("Game.ini.tmp", target, writer));
  EXPECT_EQ(target, "Game.ini");
  EXPECT_EQ(writer, 0);
  ASSERT_TRUE(ParseAtomicTemporaryName("a-b.c.tmp", target, writer));
  EXPECT_EQ(target, "a-b.c");
  EXPECT_FALSE(ParseAtomicTemporaryName("SaveData01.sav", target, writer));
}

// A target that stands and is no regular file, or that is write-protected, is never replaced;
// the write fails before anything is made beside it. A file with no write bit at all is
// protected for the account permissions do not stop (root) too.
TEST_F(AtomicFileTest, ATargetThatIsNoRegularFileOrIsWriteProtectedStays) {
  struct Case {
    const char* name;
    std::function<void(const std::string& target)> make;
    bool written;
  };
  const std::vector<Case> cases = {
      {"mode 0644", [](const std::string& t) { std::ofstream(t) << "old"; }, true},
      {"mode 0444",
       [](const std::string& t) {
         std::ofstream(t) << "old";
         ::chmod(t.c_str(), 0444);
       },
       false},
      {"mode 0000",
       [](const std::string& t) {
         std::ofstream(t) << "old";
         ::chmod(t.c_str(), 0000);
       },
       false},
      {"a named pipe", [](const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); }, false},
      {"a link", [](const std::string& t) { fs::create_symlink("elsewhere", t); }, false},
      {"a folder", [](const std::string& t) { fs::create_directories(t); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string target = Path("SaveData01.sav");
    c.make(target);
    const fs::file_status before = fs::symlink_status(target);
    EXPECT_EQ(WriteFileAtomically(target, std::string_view("new")),
              c.written ? AtomicWriteResult::kWritten : AtomicWriteResult::kCannotWrite);
    EXPECT_EQ(fs::symlink_status(target).type(), before.type());
    if (!c.written) {
      EXPECT_EQ(fs::symlink_status(target).permissions(), before.permissions());
    }
    if (fs::is_regular_file(fs::symlink_status(target))) {
      ::chmod(target.c_str(), 0644);
      EXPECT_EQ(Read(target), c.written ? "new" : "old");
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"SaveData01.sav"});
  }
}

}  // namespace
