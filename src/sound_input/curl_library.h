// libcurl, opened by the download worker's first request. Only download_worker.cpp calls
// it, through Curl().
#pragma once

#include <curl/curl.h>

#include "platform/shared_library.h"

#define CURL_FUNCTIONS(X)                                                                                           \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_getinfo)              \
  X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_add_handle) X(curl_multi_remove_handle)                    \
  X(curl_multi_perform) X(curl_multi_info_read) X(curl_multi_poll) X(curl_slist_append) X(curl_slist_free_all)     \
  X(curl_url) X(curl_url_cleanup) X(curl_url_set) X(curl_url_get) X(curl_free)

struct CurlFunctions {
  CURL_FUNCTIONS(SHARED_FUNCTION)
};

// The library; its name is the one found at configure time.
SharedLibrary& CurlLibrary();
// The table; its pointers are set once CurlLibrary().Load() answered true. (curl.h makes
// curl_easy_setopt and curl_easy_getinfo macros: call those two as `(Curl().curl_easy_setopt)(...)`.)
const CurlFunctions& Curl();
