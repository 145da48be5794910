#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "foundation/folder_listing.h"
#include "platform/read_log.h"

namespace {

namespace fs = std::filesystem;

class FolderListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[] = "/tmp/player-listing-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    dir_ = base;
    std::ofstream(dir_ + "/a.txt") << "a";
    ForgetFolderListings();
    StartReadCount();
  }
  void TearDown() override {
    StopReadCount();
    ForgetFolderListings();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The folder's time set well in the past, as for a game folder copied long ago.
  void Settle() { fs::last_write_time(dir_, fs::file_time_type::clock::now() - std::chrono::hours(1)); }
  int Reads() { return ReadCounts()[dir_ + "/"]; }
  std::string dir_;
};

TEST_F(FolderListingTest, ASettledFolderIsReadOnceUntilItChanges) {
  Settle();
  auto first = ListFolderOnce(dir_);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->names, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(ListFolderOnce(dir_ + "/"), first);  // "x" and "x/" are one folder
  EXPECT_EQ(Reads(), 1);
  // A new file changes the folder's time: the folder is read anew and the name is there.
  std::ofstream(dir_ + "/b.txt") << "b";
  auto second = ListFolderOnce(dir_);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->names.size(), 2u);
  EXPECT_EQ(Reads(), 2);
  // Forgetting a folder reads it anew as well.
  Settle();
  ListFolderOnce(dir_);
  ListFolderOnce(dir_);
  ForgetFolderListing(dir_);
  ListFolderOnce(dir_);
  EXPECT_EQ(Reads(), 4);
}

// A folder changed just before it was read could change again without its time moving:
// its listing is never trusted, each call reads it.
TEST_F(FolderListingTest, AFolderChangedJustBeforeIsReadEachTime) {
  ListFolderOnce(dir_);
  std::ofstream(dir_ + "/b.txt") << "b";
  auto after = ListFolderOnce(dir_);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->names.size(), 2u);
  EXPECT_EQ(Reads(), 2);
}

TEST_F(FolderListingTest, MissingFoldersAndFilesHaveNoListing) {
  EXPECT_EQ(ListFolderOnce(dir_ + "/none"), nullptr);
  EXPECT_EQ(ListFolderOnce(dir_ + "/a.txt"), nullptr);
  EXPECT_TRUE(ReadCounts().empty());
}

}  // namespace
