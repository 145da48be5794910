#!/bin/sh
# A save in slot 1 made in the village survives the photo room and the summoner's room, which
# save in slots of their own (11 and 12): slot 1's file is unchanged, and Continue with slot 1
# afterwards puts the hero back on (12, 8), where the save was made. Arguments: the player,
# png_check, the built demo game.
set -e
player=$1 check=$2 demo=$3
rm -rf game out.png slot1.sav
cp -R "$demo" game
rm -rf game/Save
# Writes the key script (comma-separated lines) and prints its frame count.
keys() {
  printf '%s\n' "$1" | tr ',' '\n' > run.keys
  awk '/^[0-9]/ { n += $1 } END { print n + 10 }' run.keys
}
# New game, two steps right, the menu: save in slot 1, close the report.
frames=$(keys '20,2 RETURN,40,24 RIGHT,30,2 X,20,2 DOWN,6,2 RETURN,20,2 RETURN,20,2 RETURN,30')
"$player" game --keys run.keys --unpaced --seed 2 --frames "$frames"
cp game/Save/SaveData01.sav slot1.sav
# The photo room and the summoner's room, each after a new game, their messages closed.
frames=$(keys '20,2 RETURN,60,2 RETURN,30,2 RETURN,30,2 RETURN,30,2 RETURN,30,2 RETURN,60')
"$player" game --variable 2000098=44 --keys run.keys --unpaced --seed 2 --frames "$frames"
"$player" game --variable 2000098=41 --keys run.keys --unpaced --seed 2 --frames "$frames"
test -f game/Save/SaveData11.sav || { echo "the photo room saved no slot 11"; exit 1; }
test -f game/Save/SaveData12.sav || { echo "the summoner's room saved no slot 12"; exit 1; }
cmp slot1.sav game/Save/SaveData01.sav || { echo "slot 1 was written by a room"; exit 1; }
# Continue, slot 1: the hero (shirt and hair) on (12, 8).
frames=$(keys '20,2 DOWN,6,2 RETURN,20,2 RETURN,60')
"$player" game --keys run.keys --unpaced --seed 2 --frames "$frames" --screenshot out.png
"$check" out.png 640 480 400 276 3060C0 8 400 262 402010 8
