#pragma once

// PLAYER_ADDRESS_SANITIZER: 1 in a build with AddressSanitizer, else 0. GCC announces the
// sanitizer with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PLAYER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAYER_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PLAYER_ADDRESS_SANITIZER
#define PLAYER_ADDRESS_SANITIZER 0
#endif
