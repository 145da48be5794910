#!/usr/bin/env bash
# Checks the floors of src/ on includes: a file under src/<folder>/ may include headers of
# its own floor and the floors below, never above; SDL is included only under src/platform/.
# Floors, lowest first: platform < foundation < messages < gamedata < the game tier < app.
# Inside the game tier the folders run one way too:
#   sound_input < display < text < picture < map < save < interpreter < scene.
# Every folder under src/ stands on a floor: a folder the check does not know fails it.
# The includes that still run against that order are listed, one "file -> header" a line,
# in scripts/layer_allowlist.txt. The list only shrinks: an include against the order that
# it does not hold fails, and so does a line that names no such include any more (delete it).
# Hooks inside the game tier that point up (a hook table or setter declared in a tier header
# and named by a file of a later tier folder, which registers into it) are listed, one
# "header -> name" a line, in scripts/layer_hooks_upward.txt, under the same two rules.
# A hook is an `extern` table whose type names a Hook, or a `Set...` function that takes a
# ...Fn, ...Reader, ...Source, ...Hook(s), ...Handler or ...Callback, a function pointer or a
# std::function.
# Usage: check_layers.sh [source root]. Prints every breach; exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
allow="$root/scripts/layer_allowlist.txt"
[ -f "$allow" ] || allow=/dev/null
hooks_allowed="$root/scripts/layer_hooks_upward.txt"
[ -f "$hooks_allowed" ] || hooks_allowed=/dev/null
tier_order="sound_input display text picture map save interpreter scene"

# The hooks declared in the tier's headers: "name header" a line.
declared_hooks="$(mktemp)"
trap 'rm -f "$declared_hooks"' EXIT
for folder in $tier_order; do
  [ -d "$root/src/$folder" ] || continue
  find "$root/src/$folder" -type f \( -name '*.h' -o -name '*.hpp' \) | sort | while read -r header; do
    sed -nE \
      -e 's/^[[:space:]]*extern[[:space:]]+[A-Za-z_:<>]*Hook[A-Za-z_]*[[:space:]]+([A-Za-z_][A-Za-z_0-9]*)[[:space:]]*;.*/\1/p' \
      -e 's/^[[:space:]]*void[[:space:]]+(Set[A-Za-z_0-9]+)[[:space:]]*\([[:space:]]*(const[[:space:]]+)?[A-Za-z_:0-9]*(Fn|Reader|Source|Hook|Hooks|HookSet|Handler|Callback)\b.*/\1/p' \
      -e 's/^[[:space:]]*void[[:space:]]+(Set[A-Za-z_0-9]+)[[:space:]]*\([^)]*(\(\*|std::function<).*/\1/p' \
      "$header" | while read -r name; do echo "$name ${header#"$root/"}"; done
  done
done > "$declared_hooks"

# One awk pass over every source file: a quoted include "folder/x.h" names a floor by its
# first path part; an angle-bracket include is a system or library header (SDL aside).
find "$root/src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) |
  sort | awk -v root="$root/" -v allow="$allow" -v hooks_allowed="$hooks_allowed" \
    -v declared_hooks="$declared_hooks" -v tier_order="$tier_order" '
  BEGIN {
    while ((getline entry < allow) > 0) {
      sub(/#.*/, "", entry); gsub(/^[[:space:]]+|[[:space:]]+$/, "", entry)
      if (entry != "") allowed[entry] = 0
    }
    while ((getline entry < hooks_allowed) > 0) {
      sub(/#.*/, "", entry); gsub(/^[[:space:]]+|[[:space:]]+$/, "", entry)
      if (entry != "") hook_allowed[entry] = 0
    }
    hooks = 0
    while ((getline entry < declared_hooks) > 0) {
      split(entry, f, " ")
      hook_name[++hooks] = f[1]; hook_header[hooks] = f[2]
      hook_folder[hooks] = substr(f[2], 5); sub(/\/.*/, "", hook_folder[hooks])
    }
    while ((getline path < "-") > 0) ARGV[ARGC++] = path
    split("platform foundation messages gamedata", low, " ")
    for (i = 1; i <= 4; i++) floor[low[i]] = i - 1
    # The game tier: one floor against the floors around it, one way inside.
    tiers = split(tier_order, tier, " ")
    for (i = 1; i <= tiers; i++) { floor[tier[i]] = 4; rank[tier[i]] = i }
    floor["app"] = 5
    failures = 0
  }
  FNR == 1 {
    file = substr(FILENAME, length(root) + 1)
    folder = substr(file, 5)
    sub(/\/.*/, "", folder)
    own = (folder in floor) ? floor[folder] : -1
    if (own < 0 && index(file, "src/" folder "/") == 1 && !(folder in unknown)) {
      unknown[folder] = 1
      print "src/" folder "/: a folder on no floor (add it to the floors of scripts/check_layers.sh)"; failures++
    }
  }
  # A tier file that names a hook of an earlier tier folder registers into it from above.
  (folder in rank) {
    code = $0; sub(/\/\/.*/, "", code)
    for (h = 1; h <= hooks; h++) {
      if (rank[hook_folder[h]] >= rank[folder]) continue
      if (code !~ ("(^|[^A-Za-z0-9_])" hook_name[h] "([^A-Za-z0-9_]|$)")) continue
      key = hook_header[h] " -> " hook_name[h]
      if (key in hook_allowed) hook_allowed[key] = 1
      else if (!((key, file) in hook_reported)) {
        hook_reported[key, file] = 1
        print file ": uses the hook " key " of an earlier tier folder (a hook that points up)"; failures++
      }
    }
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
    for (key in hook_allowed)
      if (!hook_allowed[key]) { print "layer_hooks_upward.txt: \"" key "\" no longer points up: delete the line"; failures++ }
    if (failures > 0) { print "layer check: " failures " breach(es) of the floors"; exit 1 }
    n = 0; for (key in allowed) n++
    m = 0; for (key in hook_allowed) m++
    print "layer check: every include stands on its floor (" n " allowed against the tier'\''s order, " m " upward hooks listed)"
  }'
