#!/usr/bin/env bash
# Checks the floors of src/ on includes: a file under src/<folder>/ may include headers of
# its own floor and the floors below, never above; SDL is included only under src/platform/.
# Floors, lowest first: platform < foundation < messages < gamedata < the game tier
# (interpreter map text display sound_input save) < app.
# Usage: check_layers.sh [source root]. Prints every breach; exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

floor_of() {
  case "$1" in
    platform) echo 0 ;;
    foundation) echo 1 ;;
    messages) echo 2 ;;
    gamedata) echo 3 ;;
    interpreter | map | text | display | sound_input | save) echo 4 ;;
    app) echo 5 ;;
    *) echo -1 ;;
  esac
}

failures=0
while IFS= read -r -d '' path; do
  file="${path#"$root"/}"
  folder="${file#src/}"
  folder="${folder%%/*}"
  own=$(floor_of "$folder")
  while IFS= read -r header; do
    [ -n "$header" ] || continue
    header="${header#\"}"
    if [[ "$header" == "<"* ]]; then
      header="${header#<}"
      [[ "$header" == SDL* ]] || continue  # a system or library header
      if [ "$folder" != platform ]; then
        echo "$file: includes <$header> outside src/platform/"
        failures=$((failures + 1))
      fi
      continue
    fi
    [[ "$header" == */* ]] || continue  # a header beside the file
    target=$(floor_of "${header%%/*}")
    if [ "$own" -ge 0 ] && [ "$target" -gt "$own" ]; then
      echo "$file: includes \"$header\" from a higher floor"
      failures=$((failures + 1))
    fi
  done < <(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*(<[^>]+|"[^"]+).*/\1/p' "$path")
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) -print0)

if [ "$failures" -gt 0 ]; then
  echo "layer check: $failures include(s) against the floors"
  exit 1
fi
echo "layer check: every include stands on its floor"
