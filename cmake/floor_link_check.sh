#!/usr/bin/env bash
# The libraries of the floors, lowest first: fails when one of them reaches a library above
# it through the linker. The link_check_<folder> programs catch a plain call upward (an
# undefined symbol); what links there unseen is caught here:
# - a weak reference (`__attribute__((weak))` declaration, nm "w"/"v") that a library above
#   defines: in the player it calls up;
# - an undefined reference ("U") that a library above defines, also when the library is
#   linked other than whole;
# - a weak definition ("W"/"V") that a library above defines strongly: in the player the
#   strong one wins, a routine filled from above.
# A symbol that the library itself or one below it defines strongly is no reach upward
# (an inline function or template that both define weakly is the same code).
# Usage: floor_link_check.sh NM LIBRARY...   Prints every reach; exits 1 when there is one.
set -uo pipefail
nm_tool="$1"; shift
# Names are shown demangled where c++filt is at hand.
demangle() { if command -v c++filt >/dev/null 2>&1; then c++filt; else cat; fi; }
for library in "$@"; do
  echo "@library $library"
  "$nm_tool" -P -g "$library" || echo "@failed $library"
done | awk '
  /^@library / { n++; library[n] = substr($0, 10); next }
  /^@failed / { print "error: nm could not read " substr($0, 9); bad++; next }
  NF < 2 || $0 ~ /:$/ { next }
  {
    name = $1; kind = $2
    if (kind == "U" || kind == "w" || kind == "v") { wanted[n, name] = kind; next }
    if (kind == "W" || kind == "V" || kind == "u") { weak[n, name] = kind; defined[n, name] = 1; next }
    if (kind ~ /^[A-Z]$/) { strong[n, name] = 1; defined[n, name] = 1 }
  }
  END {
    for (key in wanted) {
      split(key, k, SUBSEP); low = k[1]; name = k[2]
      if (resolved_at_or_below(low, name, 0)) continue
      for (high = low + 1; high <= n; high++)
        if ((high, name) in defined) { reach(low, high, name, wanted[key]); break }
    }
    for (key in weak) {
      split(key, k, SUBSEP); low = k[1]; name = k[2]
      if (resolved_at_or_below(low, name, 1)) continue
      for (high = low + 1; high <= n; high++)
        if ((high, name) in strong) { reach(low, high, name, weak[key]); break }
    }
    if (bad) { print "link check: " bad " fault(s): a reach to a library above, or a library nm could not read"; exit 1 }
  }
  function resolved_at_or_below(low, name, strong_only,    i) {
    for (i = 1; i <= low; i++)
      if (strong_only ? ((i, name) in strong) : ((i, name) in defined)) return 1
    return 0
  }
  function reach(low, high, name, kind) {
    print "error: " library[low] " (nm " kind ") reaches " name ", defined by " library[high] " above it"
    bad++
  }' | demangle >&2
exit "${PIPESTATUS[1]}"
