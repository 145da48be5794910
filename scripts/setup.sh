#!/usr/bin/env bash
# Installs the Debian packages the player needs to build, run and test.
# Idempotent: prints nothing and does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev lld
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libpng-dev zlib1g-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu fonts-nanum fonts-wqy-zenhei
  libegl1 libgles2 libgl1-mesa-dri xvfb
  libopenal-dev libvorbis-dev libopusfile-dev libfluidsynth-dev timgm6mb-soundfont
  libcurl4-openssl-dev ca-certificates liblz4-dev nlohmann-json3-dev libpcre2-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev liblua5.4-dev lua5.4
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup: these packages are missing and we are not root: ${missing[*]}" >&2
    exit 1
  fi
fi
echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
