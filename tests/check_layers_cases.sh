#!/usr/bin/env bash
# Runs the layer check on one-file source trees: each case is a file, the line it holds
# and whether the check must pass.
set -uo pipefail
check="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

failed=0
run_case() {
  local file="$1" line="$2" expect="$3"
  rm -rf "$scratch/src"
  mkdir -p "$scratch/src/$(dirname "$file")"
  printf '%s\n' "$line" > "$scratch/src/$file"
  if bash "$check" "$scratch" >/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$expect" ]; then
    echo "case src/$file with '$line': expected $expect, got $got"
    failed=1
  fi
}

run_case foundation/a.cpp '#include "platform/dx.h"' pass
run_case foundation/a.cpp '#include "display/screen.h"' fail
run_case foundation/a.cpp '#include "messages/message_table.h"' fail
run_case messages/a.cpp '#include "gamedata/variables.h"' fail
run_case gamedata/a.cpp '#include "messages/message_table.h"' pass
run_case display/a.cpp '#include "sound_input/key_config.h"' pass
run_case display/a.cpp '#include "app/startup.h"' fail
run_case app/a.cpp '#include "display/screen.h"' pass
run_case map/a.cpp '#include "display/screen.h"' pass
run_case display/a.cpp '#include "map/game_map.h"' fail
run_case sound_input/a.cpp '#include "display/screen.h"' fail
run_case interpreter/a.cpp '#include "save/save_manager.h"' pass
run_case scene/a.cpp '#include "interpreter/event_interpreter.h"' pass
run_case interpreter/a.cpp '#include "scene/map_scene.h"' fail
run_case picture/a.cpp '#include "text/text_renderer.h"' pass
run_case map/a.cpp '#include "picture/picture_list.h"' pass
run_case text/a.cpp '#include "picture/picture_list.h"' fail
run_case picture/a.cpp '#include "map/game_map.h"' fail
run_case platform/a.cpp '#include <SDL.h>' pass
run_case map/a.cpp '#include <SDL.h>' fail
run_case foundation/a.h '#  include <SDL2/SDL_scancode.h>' fail
run_case foundation/a.cpp '#include <map>' pass
# The allow-list holds a back include, and a line that names no include fails.
rm -rf "$scratch/src" "$scratch/scripts"
mkdir -p "$scratch/src/display" "$scratch/scripts"
printf '#include "map/game_map.h"\n' > "$scratch/src/display/a.cpp"
printf 'src/display/a.cpp -> map/game_map.h\n' > "$scratch/scripts/layer_allowlist.txt"
bash "$check" "$scratch" >/dev/null || { echo "an allowed back include failed"; failed=1; }
printf 'src/display/b.cpp -> map/game_map.h\n' >> "$scratch/scripts/layer_allowlist.txt"
if bash "$check" "$scratch" >/dev/null; then echo "a stale allow-list line passed"; failed=1; fi
# A folder on no floor fails.
run_case newroom/a.cpp '#include <map>' fail
# A hook of an earlier tier folder registered from a later one is listed, and a listed hook
# that no longer points up fails.
rm -rf "$scratch/src" "$scratch/scripts"
mkdir -p "$scratch/src/display" "$scratch/src/text" "$scratch/scripts"
printf 'struct WaitHookSet { void (*wake)() = nullptr; };\nextern WaitHookSet WaitHooks;\nusing SourceFn = int (*)();\nvoid SetCountSource(SourceFn fn);\n' > "$scratch/src/display/a.h"
printf '#include "display/a.h"\nvoid Register() { WaitHooks.wake = nullptr; }\n' > "$scratch/src/text/b.cpp"
if bash "$check" "$scratch" >/dev/null; then echo "an unlisted upward hook table passed"; failed=1; fi
printf 'src/display/a.h -> WaitHooks\n' > "$scratch/scripts/layer_hooks_upward.txt"
bash "$check" "$scratch" >/dev/null || { echo "a listed upward hook failed"; failed=1; }
printf '#include "display/a.h"\nvoid Register() { SetCountSource(nullptr); }\n' > "$scratch/src/text/b.cpp"
if bash "$check" "$scratch" >/dev/null; then echo "an unlisted upward hook setter passed, or a stale hook line passed"; failed=1; fi
printf 'src/display/a.h -> SetCountSource\n' > "$scratch/scripts/layer_hooks_upward.txt"
bash "$check" "$scratch" >/dev/null || { echo "a listed upward hook setter failed"; failed=1; }
# A setter that takes a plain function pointer is a hook too.
printf 'void SetWakeRoutine(void (*wake)(int ms));\n' > "$scratch/src/display/a.h"
printf '#include "display/a.h"\nvoid Register() { SetWakeRoutine(nullptr); }\n' > "$scratch/src/text/b.cpp"
: > "$scratch/scripts/layer_hooks_upward.txt"
if bash "$check" "$scratch" >/dev/null; then echo "an unlisted upward function-pointer setter passed"; failed=1; fi
printf 'struct WaitHookSet { void (*wake)() = nullptr; };\nextern WaitHookSet WaitHooks;\nusing SourceFn = int (*)();\nvoid SetCountSource(SourceFn fn);\n' > "$scratch/src/display/a.h"
# The same hook used in its own folder (or named only in a comment) points nowhere up.
printf '#include "display/a.h"\n// SetCountSource is not called here\n' > "$scratch/src/text/b.cpp"
printf '#include "display/a.h"\nvoid Register() { SetCountSource(nullptr); }\n' > "$scratch/src/display/c.cpp"
: > "$scratch/scripts/layer_hooks_upward.txt"
bash "$check" "$scratch" >/dev/null || { echo "a hook used in its own folder failed"; failed=1; }
exit "$failed"
