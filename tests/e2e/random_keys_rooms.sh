#!/bin/sh
# Random keys (scripts/random_keys.sh, fixed seeds) in the village and three rooms of the hall:
# walking, talking, the menu, typing, the title and back. Each run ends at its frame limit or
# at the game's own quit with exit code 0; in the ASan build, with no report. Arguments: the
# player, the built demo game, the source folder. The long form is scripts/long_play.sh.
set -e
player=$1 demo=$2 source=$3
for run in 1:- 2:2000038=1 3:2000098=41 4:2000098=45; do
  seed=${run%%:*} room=${run#*:}
  rm -rf game
  cp -R "$demo" game
  sh "$source/scripts/random_keys.sh" "$seed" 900 > run.keys
  if [ "$room" = - ]; then
    set -- game
  else
    set -- game --variable "$room"
  fi
  "$player" "$@" --keys run.keys --unpaced --seed 2 --frames 900 2> err.txt || {
    echo "seed $seed in $room: exit code $?"
    cat err.txt
    exit 1
  }
done
