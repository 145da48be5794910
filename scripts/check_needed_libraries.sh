#!/usr/bin/env bash
# Checks that a binary does not link the libraries it opens on first use: FFmpeg (libav*,
# libsw*), FluidSynth, libcurl and SDL2_image must not be among its NEEDED entries, or every
# start of the player would load them (and what they pull in) again.
# Usage: check_needed_libraries.sh BINARY. Prints each such entry; exits 1 when there is one.
set -euo pipefail
binary="$1"
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "$binary: no NEEDED entries read" >&2; exit 1; }
linked=$(printf '%s\n' "$needed" | grep -E '^lib(av[a-z]*|sw[a-z]*|fluidsynth|curl|SDL2_image[-.0-9]*)\.so' | tr '\n' ' ' || true)
if [ -n "$linked" ]; then
  printf '%s links %s(it should open them on first use)\n' "$binary" "$linked" >&2
  exit 1
fi
