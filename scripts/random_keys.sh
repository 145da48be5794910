#!/bin/sh
# Writes a key script (the player's --keys format) of at least PASSES passes drawn from SEED:
# a new game from the title first, then walking, deciding, cancelling (which opens the menu
# on the map; mostly closed again at once), the sub key, typing into a text field, the
# drawing quality (F5), the title information (F8), back to the title (F12) and pauses.
#
#   scripts/random_keys.sh SEED PASSES > FILE.keys
set -eu
awk -v seed="$1" -v total="$2" 'BEGIN {
    srand(seed)
    print "20"; print "2 RETURN"; print "60"
    n = 82
    split("UP DOWN LEFT RIGHT", arrows, " ")
    split("RETURN Z SPACE", decide, " ")
    split("ESCAPE X INSERT BACK", cancel, " ")
    split("ABC ユウキ 12345 あいう", texts, " ")
    while (n < total) {
      r = rand()
      if (r < 0.40) { p = 2 + int(rand() * 60); print p " " arrows[1 + int(rand() * 4)] }
      else if (r < 0.46) { p = 2 + int(rand() * 30); print p " " arrows[1 + int(rand() * 4)] " " arrows[1 + int(rand() * 4)] }
      else if (r < 0.66) { p = 2; print p " " decide[1 + int(rand() * 3)] }
      else if (r < 0.71) {
        # Cancelling opens the menu on the map: most of the time it is closed again at once,
        # so that a session seldom reaches the quit of the menu.
        p = 2; print p " " cancel[1 + int(rand() * 4)]
        if (rand() < 0.7) { print "8"; print "2 " cancel[1 + int(rand() * 4)]; p += 10 }
      }
      else if (r < 0.76) { p = 2 + int(rand() * 20); print p }
      else if (r < 0.80) { p = 2 + int(rand() * 10); print p " LSHIFT" }
      else if (r < 0.82) { p = 2; print p " TEXT " texts[1 + int(rand() * 4)] "\\r" }
      else if (r < 0.83) { p = 2; print p " F5" }
      else if (r < 0.834) { p = 2; print p " F12" }
      else if (r < 0.84) { p = 2; print p " F8" }
      else { p = 1 + int(rand() * 40); print p }
      n += p
    }
  }'
