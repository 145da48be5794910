#!/usr/bin/env bash
# The compile of one file of a folder's library (cmake/floors.cmake sets it before the
# compiler, and before ccache when there is one): it runs the compile, then reads the
# dependency file the compiler wrote, which names every file the preprocessor opened, and
# fails when one of them is, by its real path, a file under the source root outside the
# folder and the folders below it. However an include is spelled (a macro, a digraph,
# #import, #include_next, "../", a symlink, a relay header outside the source root), what
# the preprocessor really opened is judged.
# Usage: floor_compile.sh SOURCE_ROOT FOLDER ALLOWED_FOLDER... -- COMMAND...
# ALLOWED_FOLDER names the folder itself and each folder below it.
set -uo pipefail
source_root="$1"; folder="$2"; shift 2
allowed=()
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do allowed+=("$1"); shift; done
if [ "$#" -eq 0 ]; then echo "floor_compile.sh: no -- before the command" >&2; exit 2; fi
shift

# The dependency file: the one the command names (-MF FILE, -MFFILE), or one of our own.
depfile=""; object=""; source=""; previous=""
for argument in "$@"; do
  if [ "$previous" = "-MF" ]; then depfile="$argument"; fi
  if [ "$previous" = "-o" ]; then object="$argument"; fi
  if [ "$previous" = "-c" ]; then source="$argument"; fi
  case "$argument" in -MF?*) depfile="${argument#-MF}" ;; esac
  previous="$argument"
done
own_depfile=""
if [ -z "$depfile" ]; then
  own_depfile="$(mktemp)"; depfile="$own_depfile"
  set -- "$@" -MD -MF "$own_depfile"
fi
trap '[ -z "$own_depfile" ] || rm -f "$own_depfile"' EXIT

"$@" || exit $?

if [ ! -s "$depfile" ]; then
  echo "floor_compile.sh: the compile of $folder wrote no dependency file ($depfile)" >&2
  exit 1
fi
# "target: a b \<newline> c": the names after the first colon-space, "\ " kept in a name.
mapfile -t opened < <(sed -e ':a' -e '/\\$/{N;s/\\\n/ /;ba' -e '}' "$depfile" |
  sed -e '1s/^[^:]*:[[:space:]]*//' -e 's/\\ /\x01/g' | tr -s ' \t' '\n\n' | tr '\001' ' ' | sed '/^$/d')
[ "${#opened[@]}" -gt 0 ] || exit 0
real_root="$(realpath -m -- "$source_root")"
if realpath -m -- "${opened[@]}" | awk -v root="$real_root/" -v folder="$folder" -v allowed=" ${allowed[*]} " \
     -v source="${source:-the compile}" '
  index($0, root) == 1 {
    rest = substr($0, length(root) + 1)
    top = index(rest, "/") ? substr(rest, 1, index(rest, "/") - 1) : ""
    if (top == "" || index(allowed, " " top " ") == 0) {
      print "error: " source " (src/" folder "/) opens src/" rest ", which is above its floor" > "/dev/stderr"
      bad = 1
    }
  }
  END { exit bad }'; then
  exit 0
fi
# No object is left behind, so a build that does not rerun failed commands still fails.
[ -z "$object" ] || rm -f "$object"
exit 1
