/*
 * Checks SaveBufferState's two-pass use: a count-only pass measures the output, a second pass
 * writes into an attached area, and reads back are bounds-checked. Running past the end sets
 * overrun rather than touching memory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/save_buffer.h"

TEST(SaveBuffer, MeasureThenWriteThenReadBack) {
  SaveBufferState b;
  b.countOnly = true;
  b.WriteInt32(7);
  b.WriteString("abc");
  // The Int32 takes 4 bytes, which leaves 8 bytes of the asserted 12 for the text: a four-byte
  // count and four bytes for "abc".
  ASSERT_EQ(b.position, 4u + 4u + 4u);
  std::vector<uint8_t> bytes(b.position);
  b.countOnly = false;
  b.Attach(bytes.data(), bytes.size());
  b.WriteInt32(7);
  b.WriteString("abc");
  EXPECT_FALSE(b.overrun);
  // Attaching again starts position back at zero, so the reads see the bytes just written.
  b.Attach(bytes.data(), bytes.size());
  int32_t v = 0;
  std::string s;
  EXPECT_TRUE(b.ReadInt32(v));
  EXPECT_TRUE(b.ReadString(s));
  EXPECT_EQ(v, 7);
  EXPECT_EQ(s, "abc");
  // Both values have been consumed, so even a one-byte read fails and marks overrun.
  EXPECT_FALSE(b.ReadInt8(*reinterpret_cast<int8_t*>(&v)));
  EXPECT_TRUE(b.overrun);
}

TEST(SaveBuffer, DamagedTextCountsOverrunWithoutReading) {
  for (int32_t count : {0, -5, 1000000, 2147483647}) {
    std::vector<uint8_t> bytes(8, 'x');
    std::memcpy(bytes.data(), &count, 4);
    SaveBufferState b;
    b.Attach(bytes.data(), bytes.size());
    std::string s;
    EXPECT_FALSE(b.ReadString(s)) << count;
    EXPECT_TRUE(b.overrun) << count;
  }
}

// Two bytes cannot hold a four-byte value, so the write is refused and flagged.
TEST(SaveBuffer, WritePastAttachedAreaIsRefused) {
  std::vector<uint8_t> bytes(2);
  SaveBufferState b;
  b.Attach(bytes.data(), bytes.size());
  b.WriteInt32(1);
  EXPECT_TRUE(b.overrun);
}
