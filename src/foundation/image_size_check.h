// Decoded images are bounded before anything is allocated for them. An image file's header
// gives the size it decodes to; an image wider or higher than the renderer's largest texture,
// or of more pixels than the decoded-image row of the size table allows (read_limits.h), is
// refused with a report naming the file, so that a small file declaring a huge image costs
// neither the memory nor the time of decoding it. So is a header the decoder would read
// otherwise than it seems to say (a TIFF naming a size twice) or whose decoding work or
// buffers pass their bounds (a JPEG's scans, a TIFF's strips or tiles): each report says
// which bound refused the file. Every loader of game images asks here before it decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ImageSizeCheck {
  kAllowed,     // the header gives a size within the bounds
  kTooLarge,    // past the size bounds: reported, not to be decoded
  kRefused,     // past another bound of the header: reported, not to be decoded
  kUnreadable,  // no size in the header (damaged, or a format not decoded): not reported here
};

// The largest side and the most pixels a decoded image may have.
int64_t MaxDecodedImageSide();
int64_t MaxDecodedImagePixels();

// The check of an image file's bytes; `name` is the file's name for the report.
ImageSizeCheck CheckImageBeforeDecode(const std::string& name, const void* bytes, size_t size);
