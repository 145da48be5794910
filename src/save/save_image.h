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
// is no longer held is kept for the next one (three of them at most): a save after a save
// writes into pages that are already there instead of faulting in fresh ones. Large rooms
// are mapped on their own, in large pages where the system offers them. Taking a kept room
// makes another ready off the frame; when none fits, a fresh one is put in place here, and
// three of its size, a little larger, are made ready on a thread of their own, for the saves
// that follow while this image is still held.
std::shared_ptr<uint8_t[]> NewSaveImageBytes(size_t size);

// Makes sure that rooms for images of about `size` bytes have their pages in place before a
// save needs them: until every kept room fits, rooms a little larger are made on a thread of
// their own. For sizes known ahead of a save: the image of a save file just read, the size
// the live game's image would have.
void ReserveSaveImageRoom(size_t size);
// The same for a size that takes time to find (reading files): sizeOf runs on that thread.
void ReserveSaveImageRoomFor(std::function<size_t()> sizeOf);
