// The uncompressed image of a save (marker, header, body, marker) as it is made in the
// frame. The write job encodes it on its own thread while the cached snapshot keeps it
// to read its parts from when they are first needed; neither changes the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct SaveImage {
  std::shared_ptr<const uint8_t[]> bytes;
  size_t size = 0;

  explicit operator bool() const { return bytes != nullptr; }
};

// Room for an image of `size` bytes (its measured size), its contents unset, freed when its
// last holder lets it go. Nothing is kept for later images. A large image is mapped on its
// own, in large pages where the system offers them, with its pages put in place in this call
// instead of one fault per small page while the image is written.
std::shared_ptr<uint8_t[]> NewSaveImageBytes(size_t size);
