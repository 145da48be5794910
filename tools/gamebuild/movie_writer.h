// Short test movies: MPEG-1 video (and an MPEG audio tone) in an MPEG program stream,
// written with libavcodec and libavformat. Each frame is one flat colour.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct TestMovie {
  int width = 64, height = 48;
  int frames = 25;           // at 25 frames per second
  bool withSound = false;    // a 440 Hz tone as the sound track
  // The colour of a frame as 0xRRGGBB.
  std::function<uint32_t(int frame)> colour = [](int) { return 0xFF0000u; };
};

// False (error filled) when the file cannot be written.
bool WriteTestMovie(const std::string& path, const TestMovie& movie, std::string& error);
