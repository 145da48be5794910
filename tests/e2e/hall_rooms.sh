#!/bin/sh
# Starts the player in each room of the hall and walks onto the room's way back (at (10, 13);
# in the route-search garden at (2, 13)); the run must end in the hall: the doors' marks at
# the top and the way to the village at the bottom. Arguments: the player, png_check, the
# built demo game.
set -e
player=$1 check=$2 demo=$3
# room : start variable : keys that reach the column of the way back : passes down to it
for r in "38:2000038=1::80" "40:2000094=1:160 DOWN,8,128 RIGHT,8:32" "41:2000098=41::112" \
         "42:2000098=42:32 LEFT,8:32" "44:2000098=44::80" "45:2000098=45::128" \
         "46:2000098=46::128" "47:2000098=47::80" "48:2000098=48::80"; do
  room=${r%%:*}; rest=${r#*:}
  var=${rest%%:*}; rest=${rest#*:}
  walk=${rest%%:*}; down=${rest#*:}
  rm -rf game out.png
  cp -R "$demo" game
  {
    # New game, then any message the room opens with is closed
    printf '20\n2 RETURN\n60\n2 RETURN\n20\n2 RETURN\n20\n2 RETURN\n20\n'
    [ -n "$walk" ] && printf '%s\n' "$walk" | tr ',' '\n'
    printf '%s DOWN\n60\n' "$down"
  } > room.keys
  frames=$(awk '/^[0-9]/ { n += $1 } END { print n + 10 }' room.keys)
  "$player" game --variable "$var" --keys room.keys --frames "$frames" --screenshot out.png
  "$check" out.png 640 480 80 16 9C6B3C 8 336 464 9C6B3C 8 || { echo "room $room: no way back"; exit 1; }
done
