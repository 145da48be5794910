// Image files that pass every size limit and still cost their decoder far more than their
// size: each is refused from its header before anything is allocated for it, or decodes at
// the cost of the size it gives, in bounded time and memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/dx.h"
#include "platform/jpeg_memory_cap.h"
#include "support/hostile_media.h"

namespace {

using namespace testsupport;

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct ImageCase {
  const char* name;
  Bytes bytes;
  int width, height;  // 0: refused
};

std::vector<ImageCase> ImageCases() {
  const Bytes grey{10, 20, 30, 40};
  return {
      // Readers disagree on which of two sides counts (the decoder took the first).
      {"TIFF naming each side twice, 40000 then 1",
       TiffOf(true, {{{256, 3, 1, 40000}, {256, 3, 1, 1}, {257, 3, 1, 40000}, {257, 3, 1, 1}}}), 0, 0},
      {"TIFF naming each side twice, 1 then 40000",
       TiffOf(false, {{{256, 4, 1, 1}, {256, 4, 1, 40000}, {257, 4, 1, 1}, {257, 4, 1, 40000}}}), 0, 0},
      // The decoder reads the first directory alone.
      {"TIFF of a small directory, then a huge one",
       TiffOf(true, {GreyTiffDirectory(2, 2), {{256, 4, 1, 40000}, {257, 4, 1, 40000}}}, grey), 2, 2},
      {"TIFF of a huge directory, then a small one",
       TiffOf(true, {GreyTiffDirectory(40000, 40000), GreyTiffDirectory(2, 2)}, grey), 0, 0},
      // Each copy of a scan is a walk over the whole image.
      {"JPEG of 2048 x 2048 in 4000 scans", ProgressiveJpeg(2048, 2048, 4000), 0, 0},
      {"JPEG of 64 x 64 in 10 scans", ProgressiveJpeg(64, 64, 10), 64, 64},
      // 4 GiB of deflated zeros behind the one row, 4 MB of file.
      {"PNG of one pixel with 4 GiB of image data past its row", PngWithTail(4096), 1, 1},
      {"interlaced PNG of one pixel with 4 GiB of image data past its row", PngWithTail(4096, TailedPng::kInterlacedRgba),
       1, 1},
      // Left to the general loader, which would inflate it all: refused.
      {"grey PNG with a transparent grey, 4 GiB of image data past its row", PngWithTail(4096, TailedPng::kGreyKeyed), 0,
       0},
      {"grey PNG with a transparent grey", PngWithTail(0, TailedPng::kGreyKeyed), 1, 1},
  };
}

// Each file through both loaders: its size or nothing, in well under a second (a decode of
// what these files declare takes seconds to minutes) and without the peak memory growing by
// what they declare (gigabytes).
TEST_F(KitTest, HostileImagesAreRefusedOrCostTheirOwnSize) {
  for (const ImageCase& c : ImageCases()) {
    SCOPED_TRACE(c.name);
    const long peakBefore = PeakKiB();
    const auto start = std::chrono::steady_clock::now();
    const int image = DxLoadImage(c.bytes.data(), c.bytes.size());
    const int soft = DxLoadSoftImage(c.bytes.data(), c.bytes.size());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    EXPECT_LT(PeakKiB() - peakBefore, 64 * 1024);
    if (c.width == 0) {
      EXPECT_EQ(image, -1);
      EXPECT_EQ(soft, -1);
      continue;
    }
    ASSERT_GT(image, 0);
    ASSERT_GT(soft, 0);
    int w = 0, h = 0;
    DxGetImageSize(image, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    DxGetSoftImageSize(soft, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    DxCloseHandle(image);
    DxDeleteSoftImage(soft);
  }
}

// A JPEG whose decoder would hold more than the cap is refused before it is decoded, whatever
// its size says; one within the cap, and a baseline file of any size (it keeps no
// whole-image buffer), decode. Here the cap is 1 MiB: the progressive file of 1024 x 1024
// asks 2 MiB for its coefficients.
TEST_F(KitTest, JpegDecodersAreHeldToTheirMemoryCap) {
  CapJpegDecoderMemory(1 << 20);
  const struct {
    const char* name;
    Bytes bytes;
    bool decodes;
  } cases[] = {
      {"progressive, 1024 x 1024", ProgressiveJpeg(1024, 1024, 1), false},
      {"progressive, 256 x 256", ProgressiveJpeg(256, 256, 1), true},
      {"baseline, 1024 x 1024", JpegFrame(1024, 1024), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int image = DxLoadImage(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(image > 0, c.decodes);
    if (image > 0) DxCloseHandle(image);
  }
  CapJpegDecoderMemory(kMostJpegDecoderBytes);
}

}  // namespace
