#!/bin/sh
# Starts the player in each room of the hall, which puts the hero right above the room's way
# back (at (10, 13); in the route-search garden at (2, 13)), and walks down onto it; the run
# must end in the hall: the doors' marks at the top and the way to the village at the bottom.
# Arguments: the player, png_check, the built demo game.
set -e
player=$1 check=$2 demo=$3
close='2 RETURN,20,2 RETURN,20,2 RETURN,20'
# room : start variable : keys that close the room's first messages (the letters room asks
# for a name; the garden shows the guard's and the maze's path texts first; the summoner
# asks, then the sign and the recorder speak) : passes down onto the way back
for r in "38:2000038=1:$close:80" \
         "40:2000094=1:$close:32" \
         "41:2000098=41:2 RETURN,60,2 RETURN,60,2 RETURN,60,2 RETURN,60,2 RETURN,60:112" \
         "42:2000098=42:$close,400,2 RETURN,400,2 RETURN,20:32" \
         "44:2000098=44:$close:80" \
         "45:2000098=45:1 TEXT ユウキ\\r,60,2 RETURN,30,2 RETURN,30,2 RETURN,30:128" \
         "46:2000098=46:$close:128" \
         "47:2000098=47:$close:80" \
         "48:2000098=48:$close:80"; do
  room=${r%%:*}; rest=${r#*:}
  var=${rest%%:*}; rest=${rest#*:}
  walk=${rest%%:*}; down=${rest#*:}
  rm -rf game out.png
  cp -R "$demo" game
  {
    printf '20\n2 RETURN\n60\n'  # New game
    printf '%s\n' "$walk" | tr ',' '\n'
    printf '%s DOWN\n60\n' "$down"
  } > room.keys
  frames=$(awk '/^[0-9]/ { n += $1 } END { print n + 10 }' room.keys)
  "$player" game --variable "$var" --keys room.keys --unpaced --seed 2 --frames "$frames" --screenshot out.png
  "$check" out.png 640 480 80 16 9C6B3C 8 336 464 9C6B3C 8 || { echo "room $room: no way back"; exit 1; }
done
