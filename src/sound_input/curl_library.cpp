/*
 * Keeps one record, made on first use and never freed, whose library fills the libcurl function
 * table through one symbol per CURL_FUNCTIONS entry.
 */
#include "sound_input/curl_library.h"

namespace {

#define CURL_SYMBOL(function) SharedSymbol(#function, &t.function),

struct Opened {
  CurlFunctions t;
  SharedLibrary library{PLAYER_CURL_SONAME, "downloads", {CURL_FUNCTIONS(CURL_SYMBOL)}};
};

Opened& Loaded() {
  static auto* curl = new Opened;
  return *curl;
}

}  // namespace

SharedLibrary& CurlLibrary() { return Loaded().library; }

const CurlFunctions& Curl() { return Loaded().t; }
