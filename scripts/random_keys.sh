#!/bin/sh
# Writes a key script (the player's --keys format) of at least PASSES passes drawn from SEED:
# a new game from the title first, then walking, deciding, cancelling (which opens the menu
# on the map; closed again), the sub key, typing into a text field, the
# drawing quality (F5), the title information (F8), saving and loading through the menu,
# back to the title (F12) and a new game again, and pauses. The game's quit is never chosen.
#
#   scripts/random_keys.sh SEED PASSES > FILE.keys
set -eu
awk -v seed="$1" -v total="$2" '
# One line of the script; its passes count toward the total.
function out(line,   f) {
  print line
  split(line, f, " ")
  n += f[1]
}
function pick(list,   items, count) {
  count = split(list, items, " ")
  return items[1 + int(rand() * count)]
}
BEGIN {
  srand(seed)
  arrows = "UP DOWN LEFT RIGHT"
  decide = "RETURN Z SPACE"
  cancel = "ESCAPE X INSERT BACK"
  texts = "ABC ユウキ 12345 あいう"
  out("20"); out("2 RETURN"); out("60")
  while (n < total) {
    r = rand()
    if (r < 0.40) out((2 + int(rand() * 60)) " " pick(arrows))
    else if (r < 0.46) out((2 + int(rand() * 30)) " " pick(arrows) " " pick(arrows))
    else if (r < 0.66) out("2 " pick(decide))
    else if (r < 0.71) {
      # Cancelling opens the menu on the map: it is closed again, so that the session does
      # not reach the quit of the menu.
      out("2 " pick(cancel)); out(8 + int(rand() * 20)); out("2 " pick(cancel))
    }
    else if (r < 0.76) out(2 + int(rand() * 20))
    else if (r < 0.80) out((2 + int(rand() * 10)) " LSHIFT")
    else if (r < 0.82) out("2 TEXT " pick(texts) "\\r")
    else if (r < 0.83) out("2 F5")
    else if (r < 0.834) { out("2 F12"); out("60"); out("2 RETURN"); out("60") }  # a new game again
    else if (r < 0.84) out("2 F8")
    else if (r < 0.88) {
      # The menu: save or load (its second or third entry) in one of the first slots.
      out("2 ESCAPE"); out("20")
      for (k = 1 + int(rand() * 2); k > 0; --k) { out("2 DOWN"); out("6") }
      out("2 RETURN"); out("30")
      for (k = int(rand() * 3); k > 0; --k) { out("2 DOWN"); out("6") }
      out("2 RETURN"); out("60"); out("2 RETURN"); out("30")
    }
    else out(1 + int(rand() * 40))
  }
}'
