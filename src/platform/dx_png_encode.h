// A soft image written as the bytes of a PNG file, for callers that store the bytes
// themselves (through the game folder's writer).
#pragma once

#include <cstdint>
#include <vector>

// The soft image as PNG bytes (with its alpha); -1 on failure.
int DxEncodeSoftImagePng(int soft, std::vector<uint8_t>* out);
