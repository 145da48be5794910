// Images other than PNG go through the image library, opened on first use; without it they
// fail as undecodable bytes do, said once, while PNG keeps loading.
#include "platform/image_library.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kit_fixture.h"

namespace {

// One row per encoded format the tests loop over, in the order kFormats lists them.
struct Encoded {
  const char* name;
  DxImageFormat format;
  // Also decides whether DxEncodeScreenImage must answer -1 and leave the bytes empty once the
  // library is gone; PNG is true here although PNG loading keeps working without it.
  bool needsTheLibrary;  // BMP is written by SDL itself
};

constexpr Encoded kFormats[] = {
    {"PNG", DxImageFormat::kPng, true},
    {"JPEG", DxImageFormat::kJpeg, true},
    {"BMP", DxImageFormat::kBmp, false},
};

// EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning void;
// on failure the bytes may come back empty, which callers check.
std::vector<uint8_t> ScreenAs(DxImageFormat format) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(DxEncodeScreenImage(16, 8, format, &bytes), 0);
  return bytes;
}

TEST_F(KitTest, EveryFormatLoadsThroughItsLoader) {
  FillScreen(40, 80, 160);
  for (const Encoded& e : kFormats) {
    SCOPED_TRACE(e.name);
    const std::vector<uint8_t> bytes = ScreenAs(e.format);
    ASSERT_FALSE(bytes.empty());
    const int image = DxLoadImage(bytes.data(), bytes.size());
    ASSERT_GT(image, 0);
    int w = 0, h = 0;
    DxGetImageSize(image, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    DxCloseHandle(image);
    const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
    ASSERT_GT(soft, 0);
    int r, g, b, a;
    // (3,3) lies inside the uniform fill, so blue should be the 160 given to FillScreen.
    DxGetSoftImagePixel(soft, 3, 3, &r, &g, &b, &a);
    EXPECT_NEAR(b, 160, 4);  // JPEG is near
    EXPECT_EQ(a, 255);
    DxDeleteSoftImage(soft);
    // From a file.
    const std::string path = ::testing::TempDir() + "image_library_test." + e.name;
    {
      // The inner scope closes the stream, so every byte is written out before DxLoadImageFile
      // reads the path.
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const int fromFile = DxLoadImageFile(path);
    EXPECT_GT(fromFile, 0);
    DxCloseHandle(fromFile);
    std::remove(path.c_str());
    // Once the file is removed, loading the same path answers -1.
    EXPECT_EQ(DxLoadImageFile(path), -1);
  }
}

TEST_F(KitTest, WithoutTheImageLibraryOnlyPngLoads) {
  FillScreen(40, 80, 160);
  std::vector<std::vector<uint8_t>> files;
  for (const Encoded& e : kFormats) files.push_back(ScreenAs(e.format));
  SharedLibrary& library = ImageLibrary();
  // The real name is kept so it can be reopened at the end and later tests see the library again.
  const std::string name = library.Soname();
  library.ReopenForTest("libSDL2_image-missing.so.0");
  testing::internal::CaptureStderr();
  // Two passes over all formats, so the single-line check below proves the warning is not repeated
  // per call or per format.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(kFormats[i].name);
      const bool png = kFormats[i].format == DxImageFormat::kPng;
      const int image = DxLoadImage(files[i].data(), files[i].size());
      const int soft = DxLoadSoftImage(files[i].data(), files[i].size());
      EXPECT_EQ(image > 0, png);
      EXPECT_EQ(soft > 0, png);
      if (image > 0) DxCloseHandle(image);
      if (soft > 0) DxDeleteSoftImage(soft);
      std::vector<uint8_t> again;
      EXPECT_EQ(DxEncodeScreenImage(16, 8, kFormats[i].format, &again), kFormats[i].needsTheLibrary ? -1 : 0);
      EXPECT_EQ(again.empty(), kFormats[i].needsTheLibrary);
    }
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("libSDL2_image-missing.so.0 cannot be opened, images other than PNG"), std::string::npos)
      << said;
  // The only newline being the last character means exactly one line was printed in all.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
  library.ReopenForTest(name);
  // files[1] is the JPEG entry of kFormats; it loading again shows the reopen took effect.
  const int jpeg = DxLoadImage(files[1].data(), files[1].size());
  EXPECT_GT(jpeg, 0);
  DxCloseHandle(jpeg);
}

}  // namespace
