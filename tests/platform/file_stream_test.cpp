#include "platform/file_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A file of `size` bytes, each byte telling its place, removed with the fixture.
class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_stream_test.XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    path_ = pattern;
    bytes_.resize(kSize);
    for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    ASSERT_EQ(::write(fd, bytes_.data(), bytes_.size()), static_cast<ssize_t>(bytes_.size()));
    ::close(fd);
  }
  void TearDown() override { ::unlink(path_.c_str()); }

  SDL_RWops* Open() const { return OpenFileStream(::open(path_.c_str(), O_RDONLY | O_CLOEXEC), kSize); }
  std::string Expected(int64_t at, size_t length) const {
    if (at >= kSize) return {};
    return std::string(bytes_.data() + at, std::min<size_t>(length, static_cast<size_t>(kSize - at)));
  }

  // Past sixteen blocks of 4096 bytes, so that reads come back to blocks read before and to
  // blocks let go of since.
  static constexpr int64_t kSize = 21 * 4096 + 123;
  std::string path_;
  std::vector<char> bytes_;
};

// Reads at places the stream was moved to give the file's bytes, across block edges, after
// blocks were let go of, in larger reads than a block, and short at the end.
TEST_F(FileStreamTest, ReadsGiveTheFilesBytesWhereverTheyStart) {
  struct Case {
    int64_t at;
    size_t length;
  };
  const Case cases[] = {
      {0, 10},                // inside the first block
      {4090, 12},             // across a block edge
      {4096, 4096},           // one whole block
      {8191, 1},              // a block's last byte
      {3 * 4096 - 5, 9000},   // larger than a block, straight from the file
      {20 * 4096, 5000},      // up to the end
      {kSize - 7, 100},       // short at the end
      {100, 70000},           // most of the file at once
      {0, 10},                // the first block again, let go of by now
      {kSize, 5},             // at the end: nothing
      {kSize + 9, 5},         // past the end: nothing
      {17 * 4096 + 1, 4095},  // up to a block edge
      {5, 4096 * 16},         // sixteen blocks' worth
      {4090, 12},             // across the edge again
      {2 * 4096, 0},          // nothing asked
  };

  SDL_RWops* rw = Open();
  ASSERT_NE(rw, nullptr);
  EXPECT_EQ(SDL_RWsize(rw), kSize);
  for (const Case& c : cases) {
    ASSERT_EQ(SDL_RWseek(rw, c.at, RW_SEEK_SET), c.at);
    std::string got(c.length, '\0');
    const size_t read = SDL_RWread(rw, got.data(), 1, c.length);
    got.resize(read);
    EXPECT_EQ(got, Expected(c.at, c.length)) << c.at << " +" << c.length;
    EXPECT_EQ(SDL_RWtell(rw), c.at + static_cast<int64_t>(read)) << c.at;
  }
  EXPECT_EQ(SDL_RWclose(rw), 0);
}

// Moving from the current place and from the end, reads in whole items only, and the moves
// that would go before the start refused.
TEST_F(FileStreamTest, MovesAndItemsAsAFileStreamHasThem) {
  SDL_RWops* rw = Open();
  ASSERT_NE(rw, nullptr);
  EXPECT_EQ(SDL_RWseek(rw, 5000, RW_SEEK_SET), 5000);
  EXPECT_EQ(SDL_RWseek(rw, -1000, RW_SEEK_CUR), 4000);
  EXPECT_EQ(SDL_RWseek(rw, -10, RW_SEEK_END), kSize - 10);
  EXPECT_LT(SDL_RWseek(rw, -1, RW_SEEK_SET), 0);
  EXPECT_LT(SDL_RWseek(rw, -kSize - 1, RW_SEEK_END), 0);
  EXPECT_EQ(SDL_RWtell(rw), kSize - 10);  // a refused move leaves the place
  // Ten bytes left: three items of three bytes, and the place after them.
  char items[12] = {};
  EXPECT_EQ(SDL_RWread(rw, items, 3, 4), 3u);
  EXPECT_EQ(std::string(items, 9), Expected(kSize - 10, 9));
  EXPECT_EQ(SDL_RWtell(rw), kSize - 1);
  EXPECT_EQ(SDL_RWwrite(rw, items, 1, 1), 0u);
  EXPECT_EQ(SDL_RWclose(rw), 0);
}

TEST_F(FileStreamTest, NoStreamWithoutAFile) { EXPECT_EQ(OpenFileStream(-1, 10), nullptr); }

}  // namespace
