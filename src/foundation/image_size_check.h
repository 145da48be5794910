// Decoded images are bounded before anything is allocated for them. An image file's header
// gives the size it decodes to; an image wider or higher than the renderer's largest texture,
// or of more pixels than the decoded-image row of the size table allows (read_limits.h), is
// refused with a report naming the file, so that a small file declaring a huge image costs
// neither the memory nor the time of decoding it. Every loader of game images asks here
// before it decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ImageSizeCheck {
  kAllowed,     // the header gives a size within the bounds
  kTooLarge,    // past a bound: reported, not to be decoded
  kUnreadable,  // no size in the header (damaged, or a format not decoded): not reported here
};

// The largest side and the most pixels a decoded image may have.
int64_t MaxDecodedImageSide();
int64_t MaxDecodedImagePixels();

// The check of an image file's bytes; `name` is the file's name for the report.
ImageSizeCheck CheckImageBeforeDecode(const std::string& name, const void* bytes, size_t size);
