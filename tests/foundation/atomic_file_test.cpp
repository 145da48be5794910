#include "foundation/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
