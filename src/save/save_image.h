// The uncompressed image of a save (marker, header, body, marker) as it is made in the
// frame. The write job encodes it on its own thread while the cached snapshot keeps it
// to read its parts from when they are first needed; neither changes the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct SaveImage {
  std::shared_ptr<const uint8_t[]> bytes;
  size_t size = 0;

  explicit operator bool() const { return bytes != nullptr; }
};

// Room for an image of `size` bytes, its contents unset. The room of a large image that
// is no longer held is kept for the next one (two of them at most): a save after a save
// writes into pages that are already there instead of faulting in fresh ones. When no kept
// room fits, a fresh one is taken and another, a little larger, is faulted in on a thread
// of its own, for a save that follows while this image is still held.
std::shared_ptr<uint8_t[]> NewSaveImageBytes(size_t size);

// Makes sure that a room for an image of about `size` bytes has its pages in place before a
// save needs it: when no kept room fits, one a little larger is made on a thread of its own.
// For sizes known ahead of a save: the image of a save file just read.
void ReserveSaveImageRoom(size_t size);
// The same for a size that takes time to find (reading files): sizeOf runs on that thread.
void ReserveSaveImageRoomFor(std::function<size_t()> sizeOf);
