#!/usr/bin/env bash
# How long the player takes to end after SIGTERM while it works on the largest inputs within
# the limits: a 60 MB CSV import and a 63 MiB CSV whose quote never closes (a small game whose
# auto-run common event imports table.csv again and again), and a 99 MB downloaded text made
# of nothing but text codes landing in a string variable (the demo's post room beside a local
# web server). Each case is stopped at a few moments after its start; the script prints the
# seconds from the signal to the exit, and fails only when a run does not end within 60 s.
#
#   scripts/stop_signal_times.sh BUILD_DIR   (a Release build with player, gamebuild,
#                                             http_serve and the demo game)
set -u
build=$(cd "${1:?usage: stop_signal_times.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/stop-signal-XXXXXX)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
failed=0

# Runs the player with the given arguments in the folder, sends SIGTERM after `delay`
# seconds and prints the seconds until it ended.
stop_after() {
  local what=$1 delay=$2 folder=$3
  shift 3
  (cd "$folder" && exec "$build/player" "$@" >/dev/null 2>&1) &
  local pid=$!
  sleep "$delay"
  local sent
  sent=$(date +%s.%N)
  kill -TERM "$pid" 2>/dev/null
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 600 ]; do
    sleep 0.01
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$what, signal at ${delay} s: still running after 6 s"
    waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 5400 ]; do
      sleep 0.01
      waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid"
      failed=1
    fi
  fi
  wait "$pid" 2>/dev/null
  local ended
  ended=$(date +%s.%N)
  printf '%s, signal at %s s: ended %.3f s after it\n' "$what" "$delay" "$(echo "$ended - $sent" | bc)"
}

# STOP_SIGNAL_CASES=download runs the download alone, =csv the CSV files alone.
cases=${STOP_SIGNAL_CASES:-csv download}

if [[ $cases == *csv* ]]; then
# The CSV game.
"$build/gamebuild" "$source_dir/tests/e2e/stop_signal_game.json" "$work/csv" >/dev/null || exit 1
python3 - "$work/csv/table.csv" <<'EOF'
import sys
pad = 'x' * 1500
rows = ['\ufeff"a","b","c","d","e","f","g","h","i",\r\n']
for r in range(10000):
    cells = [str(r * 10 + f) if f % 2 == 0 else '"\u3042,""' + pad + '"' for f in range(9)]
    rows.append(','.join(cells) + ',<<!--DATANAME--!>>Entry %d,\r\n' % r)
open(sys.argv[1], 'w', encoding='utf-8', newline='').write(''.join(rows))
EOF
for delay in 1.5 2.5 3.5; do stop_after "60 MB CSV import" "$delay" "$work/csv" . --frames 100000; done

python3 - "$work/csv/table.csv" <<'EOF'
import sys
head = b'"a","b",\r\n1,"'
open(sys.argv[1], 'wb').write(head + b'x' * (63 * 1024 * 1024 - len(head)))
EOF
for delay in 1.5 2.5 3.5; do stop_after "63 MiB unclosed quote" "$delay" "$work/csv" . --frames 100000; done

fi

if [[ $cases == *download* ]]; then
# The post room's board fetches news.txt into a string variable and waits for it.
cp -R "$build/demo/game" "$work/demo"
mkdir "$work/served"
python3 - "$work/served/news.txt" <<'EOF'
import sys
line = '\\v[1]\\v[2]\\s[1]\\v[3]\\v[4]\\v[5]\\v[6]\\v[7]\\v[8]\\v[9]\r\n'
open(sys.argv[1], 'w', newline='').write(line * (99000000 // len(line)))
EOF
for delay in 4 6 8 10; do
  rm -f "$work/port.txt"
  "$build/tests/http_serve" "$work/port.txt" 120 "/news.txt=$work/served/news.txt" &
  server=$!
  n=0
  while [ ! -s "$work/port.txt" ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n + 1)); done
  if [ ! -s "$work/port.txt" ]; then
    echo "the web server did not start"
    failed=1
    continue
  fi
  no_proxy=localhost NO_PROXY=localhost stop_after "99 MB text of codes downloaded" "$delay" "$work/demo" . \
    --variable 2000098=47 --variable 2000088="$(cat "$work/port.txt")" \
    --keys "$source_dir/tests/e2e/start.keys" --frames 100000
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=
done
fi
exit "$failed"
