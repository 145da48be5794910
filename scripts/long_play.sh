#!/bin/sh
# Long scripted play of the demo with random keys, for faults that take many frames to show
# (a heap damaged long before the crash, a thread racing the main loop, memory that grows).
#
#   scripts/long_play.sh PLAYER DEMO_GAME SEED SECONDS [OUT_DIR]
#
# Plays a copy of the built demo game for SECONDS of wall time (a session that started goes
# on to its end). Each session starts a new game in a room chosen by the seed (the village,
# or one of the hall's rooms) and plays keys drawn from the seed (scripts/random_keys.sh).
# A session that the game ends itself is followed by the next one, with the next seed, until
# the time is up; a run the game starts again itself (its restart command) belongs to the
# session that started it. The key scripts, each session's output
# and its memory are kept in OUT_DIR (default: long-play-SEED in the current folder).
#
# Exits 1 at the first session that crashes, ends with a sanitizer report or fails; the
# key script that did it is OUT_DIR/session-N.keys; OUT_DIR/session-N.cmd plays it again.
# OUT_DIR/session-N.rss holds the resident memory (kB) every ten seconds.
#
# Run it on a Release build with MALLOC_CHECK_=3 MALLOC_PERTURB_=165, or on the ASan build;
# headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null.
set -u
here=$(cd "$(dirname "$0")" && pwd)
player=$1 demo=$2 seed=$3 seconds=$4
out=${5:-long-play-$seed}
mkdir -p "$out"
out=$(cd "$out" && pwd)
: "${SDL_VIDEODRIVER:=offscreen}" "${SDL_AUDIODRIVER:=dummy}" "${ALSOFT_DRIVERS:=null}"
export SDL_VIDEODRIVER SDL_AUDIODRIVER ALSOFT_DRIVERS

# The places a session starts in: none is the village (the title's new game).
rooms="- 2000038=1 2000094=1 2000098=41 2000098=42 2000098=44 2000098=45 2000098=46 2000098=47 2000098=48"
room_count=$(echo "$rooms" | wc -w)

# A session plays at most this many frames (ten minutes at 60 frames a second), so that long
# runs visit several rooms; slow builds (ASan) may ask for fewer.
session_frames=${LONG_PLAY_SESSION_FRAMES:-36000}
start=$(date +%s)
session=0
while [ $(( $(date +%s) - start )) -lt "$seconds" ]; do
  session=$((session + 1))
  s=$((seed * 1000 + session))
  left=$(( seconds - ($(date +%s) - start) ))
  frames=$(( left * 60 + 60 ))
  [ "$frames" -gt "$session_frames" ] && frames=$session_frames
  room=$(echo "$rooms" | awk -v i=$(( (seed + session) % room_count + 1 )) '{ print $i }')
  var=""
  [ "$room" != "-" ] && var="--variable $room"
  keys="$out/session-$session.keys"
  sh "$here/random_keys.sh" "$s" "$frames" > "$keys"
  game="$out/game-$session"
  rm -rf "$game"
  cp -R "$demo" "$game"
  echo "$player $game --keys $keys --frames $frames $var" > "$out/session-$session.cmd"
  session_start=$(date +%s)
  "$player" "$game" --keys "$keys" --frames "$frames" $var > "$out/session-$session.log" 2>&1 &
  pid=$!
  # The resident memory every ten seconds: it must stay flat over a long session.
  : > "$out/session-$session.rss"
  while kill -0 "$pid" 2>/dev/null; do
    sleep 10
    awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null >> "$out/session-$session.rss"
  done
  wait "$pid"
  rc=$?
  # The game may start the player again (its restart command): that run belongs to the session.
  # It plays the same keys from the start, so the keys that led to the restart lead to it again:
  # the runs started again are ended when the session's time is up (a minute after its frames).
  session_end=$(( session_start + frames / 60 + 60 ))
  restarted=no
  while pids=$(pgrep -f -- "$game "); do
    restarted=yes
    if [ "$(date +%s)" -ge "$session_end" ]; then
      restarted="yes, ended at the session's time"
      kill $pids 2>/dev/null
    fi
    sleep 5
  done
  rss_start=$(sed -n 2p "$out/session-$session.rss")
  rss_end=$(tail -n 1 "$out/session-$session.rss")
  rss_peak=$(sort -n "$out/session-$session.rss" | tail -n 1)
  elapsed=$(( $(date +%s) - start ))
  echo "session $session seed $s room $room frames $frames rc $rc rss_kb at 20s ${rss_start:-?} last ${rss_end:-?} peak ${rss_peak:-?} at ${elapsed}s restarted $restarted"
  if [ "$rc" -ne 0 ] || grep -q "ERROR: AddressSanitizer\|runtime error:\|WARNING: ThreadSanitizer\|ERROR: LeakSanitizer\|free(): \|malloc(): \|corrupted" "$out/session-$session.log"; then
    echo "session $session failed (rc $rc): $out/session-$session.log"
    exit 1
  fi
  rm -rf "$game"
done
echo "seed $seed: $session sessions in $(( $(date +%s) - start ))s, no fault"
