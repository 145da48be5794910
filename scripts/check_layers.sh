#!/usr/bin/env bash
# Checks the floors of src/ on includes: a file under src/<folder>/ may include headers of
# its own floor and the floors below, never above; SDL is included only under src/platform/.
# Floors, lowest first: platform < foundation < messages < gamedata < the game tier < app.
# Inside the game tier the folders run one way too:
#   sound_input < display < text < picture < map < save < interpreter < scene.
# The includes that still run against that order are listed, one "file -> header" a line,
# in scripts/layer_allowlist.txt. The list only shrinks: an include against the order that
# it does not hold fails, and so does a line that names no such include any more (delete it).
# Usage: check_layers.sh [source root]. Prints every breach; exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
allow="$root/scripts/layer_allowlist.txt"
[ -f "$allow" ] || allow=/dev/null

# One awk pass over every source file: a quoted include "folder/x.h" names a floor by its
# first path part; an angle-bracket include is a system or library header (SDL aside).
find "$root/src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) |
  sort | awk -v root="$root/" -v allow="$allow" '
  BEGIN {
    while ((getline entry < allow) > 0) {
      sub(/#.*/, "", entry); gsub(/^[[:space:]]+|[[:space:]]+$/, "", entry)
      if (entry != "") allowed[entry] = 0
    }
    while ((getline path < "-") > 0) ARGV[ARGC++] = path
    split("platform foundation messages gamedata", low, " ")
    for (i = 1; i <= 4; i++) floor[low[i]] = i - 1
    # The game tier: one floor against the floors around it, one way inside.
    split("sound_input display text picture map save interpreter scene", tier, " ")
    for (i = 1; i <= 8; i++) { floor[tier[i]] = 4; rank[tier[i]] = i }
    floor["app"] = 5
    failures = 0
  }
  FNR == 1 {
    file = substr(FILENAME, length(root) + 1)
    folder = substr(file, 5)
    sub(/\/.*/, "", folder)
    own = (folder in floor) ? floor[folder] : -1
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/ {
    line = $0
    sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", line)
    if (substr(line, 1, 1) == "<") {
      header = substr(line, 2); sub(/>.*/, "", header)
      if (header ~ /^SDL/ && folder != "platform") {
        print file ": includes <" header "> outside src/platform/"; failures++
      }
      next
    }
    header = substr(line, 2); sub(/".*/, "", header)
    if (index(header, "/") == 0) next  # a header beside the file
    top = header; sub(/\/.*/, "", top)
    target = (top in floor) ? floor[top] : -1
    if (own >= 0 && target > own) {
      print file ": includes \"" header "\" from a higher floor"; failures++
    } else if ((folder in rank) && (top in rank) && rank[top] > rank[folder]) {
      key = file " -> " header
      if (key in allowed) allowed[key] = 1
      else { print file ": includes \"" header "\" against the game tier'\''s order"; failures++ }
    }
  }
  END {
    for (key in allowed)
      if (!allowed[key]) { print "layer_allowlist.txt: \"" key "\" is no longer included: delete the line"; failures++ }
    if (failures > 0) { print "layer check: " failures " include(s) against the floors"; exit 1 }
    n = 0; for (key in allowed) n++
    print "layer check: every include stands on its floor (" n " allowed against the tier'\''s order)"
  }'
