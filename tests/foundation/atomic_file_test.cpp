#include "foundation/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
  EXPECT_FALSE(fs::exists(AtomicTemporaryPath(target)));
}

TEST_F(AtomicFileTest, AFailureKeepsTheOldTargetAndLeavesNoTemporaryFile) {
  // A folder in the target's place cannot be replaced by a file.
  const std::string folder = Path("taken");
  fs::create_directories(folder + "/inside");
  EXPECT_EQ(WriteFileAtomically(folder, std::string_view("x")), AtomicWriteResult::kCannotWrite);
  EXPECT_TRUE(fs::is_directory(folder + "/inside"));
  EXPECT_FALSE(fs::exists(AtomicTemporaryPath(folder)));
  // A missing folder: nothing is made.
  EXPECT_EQ(WriteFileAtomically(Path("none/b.txt"), std::string_view("x")), AtomicWriteResult::kCannotWrite);
  EXPECT_FALSE(fs::exists(Path("none")));
}

TEST_F(AtomicFileTest, ATemporaryNameThatIsALinkIsNotFollowed) {
  const std::string target = Path("c.txt");
  const std::string victim = Path("victim.txt");
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, AtomicTemporaryPath(target));
  EXPECT_EQ(WriteFileAtomically(target, std::string_view("new")), AtomicWriteResult::kCannotWrite);
  EXPECT_EQ(Read(victim), "keep");
  EXPECT_FALSE(fs::exists(target));
}

// Whatever stands at the temporary's name is never opened: a killed write's leftover file
// is replaced, anything else refuses the write (a named pipe would hold an open until a
// reader came) and stays, with the target as it was.
TEST_F(AtomicFileTest, WhatStandsAtTheTemporaryNameIsNeverOpened) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // puts it at the temporary's name
    AtomicWriteResult result;
  };
  const std::vector<Case> cases = {
      {"a leftover file", [](const std::string& t) { std::ofstream(t) << "half a save"; }, AtomicWriteResult::kWritten},
      {"a named pipe", [](const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); },
       AtomicWriteResult::kCannotWrite},
      {"a folder", [](const std::string& t) { fs::create_directories(t + "/inside"); }, AtomicWriteResult::kCannotWrite},
  };
  for (const Case& c : cases) {
    const std::string target = Path(std::string("t_") + std::to_string(&c - cases.data()) + ".sav");
    std::ofstream(target) << "old";
    const std::string temporary = AtomicTemporaryPath(target);
    c.make(temporary);
    EXPECT_EQ(WriteFileAtomically(target, std::string_view("new")), c.result) << c.name;
    const bool written = c.result == AtomicWriteResult::kWritten;
    EXPECT_EQ(Read(target), written ? "new" : "old") << c.name;
    EXPECT_EQ(fs::exists(fs::symlink_status(temporary)), !written) << c.name;
  }
}

// Start-up's clean-up takes every kind of leftover at a temporary's name but folders, without
// opening any, and nothing that is not a temporary of the kind asked for.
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

  EXPECT_EQ(RemoveStaleTemporaryFiles(dir_.string(), ".sav"), 4);
  ::close(sock);
  for (const char* gone : {"SaveData01.sav.tmp", "SaveData02.sav.tmp", "SaveData03.sav.tmp", "SaveData04.sav.tmp"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path(gone)))) << gone;
  EXPECT_TRUE(fs::is_directory(Path("SaveData05.sav.tmp")));
  EXPECT_EQ(Read(Path("SaveData01.sav")), "whole");
  EXPECT_TRUE(fs::exists(Path("notes.txt.tmp")));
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
    if (!c.written) EXPECT_EQ(fs::symlink_status(target).permissions(), before.permissions());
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
