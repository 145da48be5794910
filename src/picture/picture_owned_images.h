// Images that pictures make themselves (images built from XY arrays, filtered working
// copies and their cells), counted by the pictures that hold them. A picture that makes
// one adopts it (one reference); a copy of the picture retains it; each holder releases its
// reference once, and the last release closes the kit handle. Handles that were never
// adopted (those of the picture image cache) are left alone by retain and release.
#pragma once

#include <cstdint>

void AdoptOwnedImage(int32_t handle);
void RetainOwnedImage(int32_t handle);
// Drops one reference; closes the handle when it was the last. Answers true when closed.
bool ReleaseOwnedImage(int32_t handle);
bool IsOwnedImage(int32_t handle);
int OwnedImageCount();
// Closes every owned image (the full clear of the pictures with their images).
void ReleaseAllOwnedImages();
