#!/usr/bin/env bash
# Runs each libFuzzer target under fuzz/ for a few seconds, seeded with the demo game's
# files. FUZZ_BUILD names a build folder configured with PLAYER_FUZZ (scripts/test.sh passes
# its own with PLAYER_ONE_BUILD=1, where the targets are already built); without it the
# targets are built with clang and AddressSanitizer in build-fuzz.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-6}"  # per target; the whole step stays under two minutes
# Builds (without FUZZ_BUILD) and runs the targets with this many jobs.
jobs="${JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}"
# One scratch folder for the run (seed making and the targets' own game folders, which
# they make under TMPDIR), removed however the script ends.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
if [ -z "${FUZZ_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPLAYER_FUZZ=ON -DPLAYER_TESTS=OFF -DPLAYER_WERROR=ON \
    -DCMAKE_C_FLAGS=-fsanitize=address -DCMAKE_CXX_FLAGS=-fsanitize=address >/dev/null
fi
targets=()
for src in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" -j"$jobs" --target "${targets[@]}" fenxpack gamebuild demo_game >/dev/null

# Seeds: the demo game's files.
demo="$build/demo/game/Data"
seed_for() {
  case "$1" in
    fuzz_game_dat) echo "BasicData/Game.dat" ;;
    fuzz_common_events|fuzz_records) echo "BasicData/CommonEvent.dat" ;;
    fuzz_tilesets) echo "BasicData/TileSetData.dat" ;;
    fuzz_map_file) echo "MapData/Map000.mps" ;;
    fuzz_save_file) echo "../Save/SaveData01.sav" ;;
    fuzz_png_image|fuzz_image_headers) echo "Picture/numbers.png" ;;
    *) echo "" ;;
  esac
}

# The archive target starts from the demo's basic data packed into an archive.
if [ -d "$demo" ]; then
  mkdir -p "$scratch/seed-archive/BasicData"
  cp "$demo"/BasicData/* "$scratch/seed-archive/BasicData/"
  if ASAN_OPTIONS=detect_leaks=0 "$build/fenxpack" "$scratch/seed-archive/BasicData" >/dev/null 2>&1; then
    mkdir -p "$build/corpus/fuzz_archive"
    cp "$scratch/seed-archive/BasicData.fenx" "$build/corpus/fuzz_archive/seed"
  fi
fi

# The ".common" import target starts from a ".common" file made by the game builder.
cat >"$scratch/common-seed.json" <<'JSON'
{"commonFiles": [{"file": "seed.common", "events": [
  {"name": "Seed", "trigger": 35, "note": "x",
   "commands": [{"code": 101, "strings": ["hi"]}, {"code": 180, "args": [5]}]},
  {"name": "Second"}]}]}
JSON
if ASAN_OPTIONS=detect_leaks=0 "$build/gamebuild" "$scratch/common-seed.json" "$scratch/common-seed" \
     >/dev/null 2>&1; then
  mkdir -p "$build/corpus/fuzz_common_file"
  cp "$scratch/common-seed/seed.common" "$build/corpus/fuzz_common_file/seed"
fi

# The text-code target starts from a message with codes of every family.
mkdir -p "$build/corpus/fuzz_text_codes"
printf '\017@3\n\\c[2]\\v[\\v[1]]\\s[1]\\udb[1:1:0]\\udbALL[1]\\xy[1:1]\\xyN[n]\\f[9 <<\\v[2]>>\001\002\001' \
  >"$build/corpus/fuzz_text_codes/seed"

# The text-drawing target starts from written texts with drawing codes of every family,
# expanded by the target (flag 0x10), everything revealed (0x40): one at scale 1, one turned
# and doubled.
mkdir -p "$build/corpus/fuzz_text_drawing"
printf '\120ab\\c[2]\\f[40]big\\f[12]\\mx[30]x\\my[5]\\ax[10]y\n\\r[漢字,かんじ]\\sp[0]\\.z\\C\\-[3]\\E\\font[1]\\i[1]\\s[1]\\s[2]' \
  >"$build/corpus/fuzz_text_drawing/codes"
printf '\171\\c[1]\\r[一二三四,いちにさんし]\\f[64]W\\mx[-20]W\n\\-[1]\\ay[4]line' \
  >"$build/corpus/fuzz_text_drawing/turned"

# The key-script target starts from the end-to-end tests' scripts, the settings target from
# a "Game.ini" with comments, an unknown key and values out of range.
mkdir -p "$build/corpus/fuzz_key_script" "$build/corpus/fuzz_game_ini"
for keys in "$root"/tests/e2e/*.keys; do
  if [ -f "$keys" ]; then cp "$keys" "$build/corpus/fuzz_key_script/seed-$(basename "$keys")"; fi
done
printf '; notes\r\n[DEFAULT]\r\nStart=0\r\nColour=blue\r\nSoftModeFlag=5\r\nWindowModeFlag=-7\r\nSEandBGM=2  # mine\r\nProxy=host\r\nProxyPort=80\r\nDebugWindow_ShowBootText=1' \
  >"$build/corpus/fuzz_game_ini/seed"

# The hidden-code target starts from a few codes (the "<<" is put in front by the target).
mkdir -p "$build/corpus/fuzz_hidden_codes"
printf 'MAKE_EVENT_X=1/Y=2/COPY=3/SHADE=9>><TILE>40' >"$build/corpus/fuzz_hidden_codes/make"
printf 'CUT_STRING_WIDTH_COUNT=3>>a\\b' >"$build/corpus/fuzz_hidden_codes/cut"
printf 'GET_FILE_EXIST>>Data/*' >"$build/corpus/fuzz_hidden_codes/file"

# The event-command target starts from a variable, a picture shown and a string command
# (mode, frames, then per command: code index, indent, argument count, tagged arguments,
# text count, tagged texts; see fuzz/fuzz_event_commands.cpp).
mkdir -p "$build/corpus/fuzz_event_commands"
printf '\000\002\010\000\004\006\025\001\011\005\011\007\000\000\021\000\014\000\002\000\000\000\000\000\000\000\000\000\000\001\003\011\000\003\006\007\001\000\000\001\013' \
  >"$build/corpus/fuzz_event_commands/seed"

# The image-header target starts from a small file of each format the header reader sizes
# (besides the demo's PNG): a BMP, a GIF, a JPEG frame header, a TIFF, a QOI and a PNM.
mkdir -p "$build/corpus/fuzz_image_headers"
printf 'BM\106\0\0\0\0\0\0\0\066\0\0\0\050\0\0\0\002\0\0\0\002\0\0\0\001\0\030\0\0\0\0\0\020\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\377\0\0\0\377\0\0\0\0\0\377\0\377\377\377\0\0\0' \
  >"$build/corpus/fuzz_image_headers/bmp"
printf 'GIF89a\002\0\002\0\200\0\0\0\0\0\377\377\377\054\0\0\0\0\002\0\002\0\0\002\002\104\001\0\073' \
  >"$build/corpus/fuzz_image_headers/gif"
printf '\377\330\377\300\0\013\010\0\002\0\002\001\001\021\0\377\331' >"$build/corpus/fuzz_image_headers/jpeg"
printf 'II*\0\010\0\0\0\002\0\0\001\003\0\001\0\0\0\002\0\0\0\001\001\004\0\001\0\0\0\002\0\0\0\0\0\0\0' \
  >"$build/corpus/fuzz_image_headers/tiff"
printf 'qoif\0\0\0\002\0\0\0\002\004\0\376\377\0\0\300\300\300\0\0\0\0\0\0\0\001' >"$build/corpus/fuzz_image_headers/qoi"
printf 'P6\n# two\n2 2\n255\n\377\0\0\0\377\0\0\0\377\377\377\377' >"$build/corpus/fuzz_image_headers/pnm"
# Headers that say things twice: a TIFF of two directories, one naming its width twice, and
# a progressive JPEG of three scans.
printf 'II*\000\014\000\000\000\012\024\036(\011\000\000\001\004\000\001\000\000\000\002\000\000\000\001\001\004\000\001\000\000\000\002\000\000\000\002\001\003\000\001\000\000\000\010\000\000\000\003\001\003\000\001\000\000\000\001\000\000\000\006\001\003\000\001\000\000\000\001\000\000\000\021\001\004\000\001\000\000\000\010\000\000\000\025\001\003\000\001\000\000\000\001\000\000\000\026\001\004\000\001\000\000\000\002\000\000\000\027\001\004\000\001\000\000\000\004\000\000\000~\000\000\000\002\000\000\001\003\000\001\000\000\000\003\000\000\000\001\001\003\000\001\000\000\000\003\000\000\000\000\000\000\000' \
  >"$build/corpus/fuzz_image_headers/tiff-two-directories"
printf 'II*\000\014\000\000\000\012\024\036(\012\000\000\001\003\000\001\000\000\000\002\000\000\000\000\001\003\000\001\000\000\000\002\000\000\000\001\001\004\000\001\000\000\000\002\000\000\000\002\001\003\000\001\000\000\000\010\000\000\000\003\001\003\000\001\000\000\000\001\000\000\000\006\001\003\000\001\000\000\000\001\000\000\000\021\001\004\000\001\000\000\000\010\000\000\000\025\001\003\000\001\000\000\000\001\000\000\000\026\001\004\000\001\000\000\000\002\000\000\000\027\001\004\000\001\000\000\000\004\000\000\000\000\000\000\000' \
  >"$build/corpus/fuzz_image_headers/tiff-repeated-tag"
printf '\377\330\377\333\000C\000\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\001\377\302\000\013\010\000\020\000\020\001\001\021\000\377\304\000\024\000\001\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\377\332\000\010\001\001\000\000\000\000\377\332\000\010\001\001\000\000\000\000\377\332\000\010\001\001\000\000\000\000\377\331' \
  >"$build/corpus/fuzz_image_headers/jpeg-scans"

# The MIDI target starts from a one-note file.
mkdir -p "$build/corpus/fuzz_midi_file"
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\20\0\300I\0\220E\144\203\140\200E\0\0\377\057\0' \
  >"$build/corpus/fuzz_midi_file/seed"

export ASAN_OPTIONS=detect_leaks=1
# The targets' own thread-local caches are reachable: scan thread-local storage here (the
# test command turns that off for the sound stack's sake). What the graphics and font
# libraries keep for the process (the event-command target runs the kit) is suppressed as
# in the tests.
export LSAN_OPTIONS="use_tls=1:suppressions=$root/tests/lsan.supp:print_suppressions=0"
# The targets run side by side, JOBS at a time, each for its full time on a core of its own.
run_target() {
  local t="$1" corpus="$build/corpus/$1" seed
  mkdir -p "$corpus"
  seed="$(seed_for "$t")"
  if [ -n "$demo" ] && [ -n "$seed" ] && [ -f "$demo/$seed" ]; then cp "$demo/$seed" "$corpus/seed"; fi
  if ! "$build/$t" "$corpus" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
       -timeout=10 -print_final_stats=0 -artifact_prefix="$build/$t-" >"$build/$t.log" 2>&1; then
    { echo "fuzz: $t found a problem; see $build/$t.log"; tail -n 40 "$build/$t.log"; } >"$scratch/$t.failed"
  else
    echo "fuzz: $t ok ($(ls "$corpus" | wc -l) inputs)" >"$scratch/$t.ok"
  fi
}
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
  run_target "$t" &
  running=$((running + 1))
done
wait
status=0
for t in "${targets[@]}"; do
  if [ -f "$scratch/$t.ok" ]; then
    cat "$scratch/$t.ok"
  elif [ -f "$scratch/$t.failed" ]; then
    cat "$scratch/$t.failed" >&2
    status=1
  else
    echo "fuzz: $t did not report" >&2
    status=1
  fi
done
exit $status
