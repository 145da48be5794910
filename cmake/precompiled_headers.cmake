# Precompiled headers (PLAYER_PCH). Most of a source file's compile time in this project is
# spent reading the standard library's headers (and GoogleTest's in the suites), the same in
# every file; with PLAYER_PCH each library, tool and suite reads them once, into its own
# precompiled header. Off by default: ccache does not cache files built against a
# precompiled header unless told to, so a build that has a warm cache is faster without.
# scripts/test.sh turns it on (its clean builds have no cache).
set(PLAYER_PCH_STANDARD_HEADERS
  <algorithm> <array> <atomic> <chrono> <climits> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <limits> <map> <memory>
  <mutex> <optional> <set> <string> <string_view> <thread> <unordered_map> <utility>
  <vector>)

# player_precompile(<target> [<header> ...]): the standard headers above and the given ones
# (e.g. <gtest/gtest.h>) precompiled for the sources of <target> (all C++).
function(player_precompile target)
  if(PLAYER_PCH)
    target_precompile_headers(${target} PRIVATE ${PLAYER_PCH_STANDARD_HEADERS} ${ARGN})
  endif()
endfunction()
