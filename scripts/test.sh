#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test,
# then the fuzz pass (scripts/fuzz.sh). JOBS=N limits the build and the test run to N jobs
# (default: one per core).
#
# The tests, the tools and the libFuzzer targets are built once, by clang in build-test (all
# instrumented for the fuzzer, with precompiled headers, linked with lld), and the fuzz pass
# runs on that build, so nothing is compiled twice. PLAYER_ONE_BUILD=0 builds the tests with
# the default compiler instead (without precompiled headers) and lets the fuzz pass make its
# own clang build in build-fuzz. Every build here fails on a compiler warning.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build-test"
jobs="${JOBS:-$(nproc)}"
one_build="${PLAYER_ONE_BUILD:-1}"
if [ "$one_build" = 1 ]; then
  linker=()
  if command -v ld.lld >/dev/null 2>&1; then linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld); fi
  # Line tables are all the sanitizers' and the fuzzer's reports need (each frame's function,
  # file and line); full debug information costs compile and link time that no run uses.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${linker[@]}" \
    -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
    -DPLAYER_SANITIZE=ON -DPLAYER_TESTS=ON -DPLAYER_FUZZ=ON -DPLAYER_PCH=ON -DPLAYER_WERROR=ON >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLAYER_SANITIZE=ON -DPLAYER_TESTS=ON \
    -DPLAYER_WERROR=ON >/dev/null
fi
cmake --build "$build" -j"$jobs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Thread-local storage is not scanned: libraries the sound stack opens at run time leave
# dynamic TLS that the leak checker cannot walk (it crashes on it).
export LSAN_OPTIONS="use_tls=0:suppressions=$root/tests/lsan.supp:print_suppressions=0"
# A failed entry runs once more before it counts (a run that fails twice is a fault). Scripted
# runs start their random numbers from --seed 2, so they take the same way every time; the
# rerun only covers what still meets the machine's timing (sound and download threads).
# Every entry that passed only when run again is named at the end, so that an intermittent
# fault is seen even when the run passes.
ctest_log="$(mktemp)"
status=0
ctest --test-dir "$build" --output-on-failure --repeat until-pass:2 -j"$jobs" "$@" 2>&1 \
  | tee "$ctest_log" || status=$?
second_runs="$(awk '
  match($0, /Test +#[0-9]+: [^ ]+ /) {
    name = substr($0, RSTART, RLENGTH); sub(/^Test +#[0-9]+: /, "", name); sub(/ $/, "", name)
    if ($0 ~ /\*\*\*[A-Za-z]/) failed[name] = 1
    else if ($0 ~ / Passed /) passed[name] = 1
  }
  END { for (name in failed) if (name in passed) print name }' "$ctest_log" | sort)"
rm -f "$ctest_log"
if [ -n "$second_runs" ]; then
  echo
  echo "Passed only on their second run (an intermittent fault to look into):"
  echo "$second_runs" | sed 's/^/  /'
fi
if [ "$status" != 0 ]; then exit "$status"; fi
if [ -x "$root/scripts/fuzz.sh" ]; then
  if [ "$one_build" = 1 ]; then
    FUZZ_BUILD="$build" bash "$root/scripts/fuzz.sh"
  else
    bash "$root/scripts/fuzz.sh"
  fi
fi
