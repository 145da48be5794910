#!/usr/bin/env bash
# Runs the layer check on one-file source trees: each case is a file, the line it holds
# and whether the check must pass. Then the build's own checks (cmake/floors.cmake) on a
# scratch project of two folders: an upward include fails to compile however it is
# spelled, and a library's weak or undefined reach to a library above fails the link check.
set -uo pipefail
check="$1"
root="$(cd "$(dirname "$check")/.." && pwd)"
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
# Every spelling of a project include is judged by the file it names: angle brackets,
# "../", "./", ".." segments inside the path, a path through the source root.
run_case interpreter/a.cpp '#include <scene/scene.h>' fail
run_case foundation/a.cpp '#include <display/screen.h>' fail
run_case interpreter/a.cpp '#include "../scene/scene.h"' fail
run_case interpreter/a.cpp '#include "./../scene/scene.h"' fail
run_case interpreter/a.cpp '#include "map/../scene/scene.h"' fail
run_case interpreter/a.cpp '#include "../../src/scene/scene.h"' fail
run_case gamedata/a.cpp '#include "../app/startup.h"' fail
run_case interpreter/sub/a.cpp '#include "../../scene/scene.h"' fail
run_case map/a.cpp '#include "../display/screen.h"' pass
run_case map/a.cpp '#include <display/screen.h>' pass
run_case map/a.cpp '#include "./x.h"' pass
run_case foundation/a.cpp '#include <vector>' pass
# Scratch trees of several files: "path" "text" pairs, then whether the check must pass.
run_tree() {
  local expect="${!#}" what="$*"
  rm -rf "$scratch/src" "$scratch/scripts"
  mkdir -p "$scratch/scripts"
  while [ "$#" -gt 1 ]; do
    mkdir -p "$scratch/$(dirname "$1")"
    printf '%s\n' "$2" > "$scratch/$1"
    shift 2
  done
  if bash "$check" "$scratch" >/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$expect" ]; then echo "tree ${what:0:160}: expected $expect, got $got"; failed=1; fi
}
# A quoted name is found beside the including file first: display/sub/map/b.h is display's.
run_tree src/display/sub/a.cpp '#include "map/b.h"' src/display/sub/map/b.h '#pragma once' pass
# An include in a comment includes nothing.
run_tree src/display/a.cpp '/* #include "scene/scene.h" */ // #include "map/game_map.h"' pass
# The allow-list names the header as the path under src/, whatever the spelling.
run_tree src/display/a.cpp '#include "../map/game_map.h"' \
  scripts/layer_allowlist.txt 'src/display/a.cpp -> map/game_map.h' pass

# Routine tables and setters are found by their type, whatever they are called. Each is
# declared in display and filled from text: a hook that points up.
upward_case() {  # header, display's source, text's source, expected
  run_tree src/display/a.h "$1" src/display/a.cpp "$2" src/text/b.cpp "$(printf '#include "display/a.h"\n%s' "$3")" "$4"
}
upward_case 'extern void (*WakeRoutine)();' '' 'void F() { WakeRoutine = nullptr; }' fail
upward_case 'using WakeFn = void (*)(); extern WakeFn Wake;' '' 'void F() { Wake = nullptr; }' fail
upward_case '#include <functional>
extern std::function<void()> Wake;' '' 'void F() { Wake = [] {}; }' fail
upward_case 'struct WakeCalls { void (*wake)() = nullptr; void (*sleep)() = nullptr; };
extern WakeCalls Wakers;' '' 'void F() { Wakers.wake = nullptr; }' fail
# A record with routine fields among its values: filling a routine field points up,
# writing a value does not.
record='struct Fields { int x = 0; void (*reload)() = nullptr; };
struct Record { Fields sys; int y = 0; };
extern Record Rec;'
upward_case "$record" '' 'void F() { Rec.sys.reload = nullptr; }' fail
upward_case "$record" '' 'void F() { Rec.sys.x = 1; Rec.y = 2; }' pass
# A routine field of a request record, filled through any object.
upward_case 'struct Request { int slot = 0; void (*before)() = nullptr; };
bool Run(const Request& request);' \
  'bool Run(const Request& request) { if (request.before) request.before(); return true; }' \
  'void F() { Request r; r.before = nullptr; Run(r); }' fail
# Setters: returning bool, called Install..., Register..., taking a std::function, an alias
# declared in a lower floor, a struct of routines, a template callable.
upward_case 'bool InstallWake(void (*wake)());' \
  'namespace { void (*stored)() = nullptr; }
bool InstallWake(void (*wake)()) { stored = wake; return true; }' 'void F() { InstallWake(nullptr); }' fail
upward_case '#include <functional>
void RegisterWaker(std::function<void()> waker);' \
  '#include <functional>
#include <utility>
namespace { std::function<void()>& Waker() { static std::function<void()> w; return w; } }
void RegisterWaker(std::function<void()> waker) { Waker() = std::move(waker); }' \
  'void F() { RegisterWaker([] {}); }' fail
upward_case 'struct WakeCalls { void (*wake)() = nullptr; };
void UseWakeCalls(const WakeCalls& calls);' \
  'namespace { WakeCalls current; }
void UseWakeCalls(const WakeCalls& calls) { if (calls.wake) current.wake = calls.wake; }' \
  'void F() { UseWakeCalls({nullptr}); }' fail
upward_case '#include <functional>
extern std::function<void()> Kept;
template <typename Fn> void KeepWake(Fn fn) { Kept = [fn] { fn(); }; }' '' \
  'void F() { KeepWake([] {}); }' fail
run_tree src/gamedata/c.h 'using CountFn = int (*)();' \
  src/display/a.h '#include "gamedata/c.h"
void WatchCount(CountFn count);' \
  src/display/a.cpp 'namespace { CountFn kept; }
void WatchCount(CountFn count) { kept = count; }' \
  src/text/b.cpp '#include "display/a.h"
void F() { WatchCount(nullptr); }' \
  scripts/layer_hooks_below.txt '' fail
# Member functions and constructors that keep a routine are setters too.
member_setter='struct Waker {
  static bool Install(void (*wake)());
  void Keep(void (*wake)());
  void (*kept)() = nullptr;
};
struct WakeRegistrar { explicit WakeRegistrar(void (*wake)()) { Waker::Install(wake); } };'
member_source='namespace { void (*stored)() = nullptr; }
bool Waker::Install(void (*wake)()) { stored = wake; return true; }
void Waker::Keep(void (*wake)()) { kept = wake; }'
upward_case "$member_setter" "$member_source" 'void F() { Waker::Install(nullptr); }' fail
upward_case "$member_setter" "$member_source" 'void F(Waker& w) { w.Keep(nullptr); }' fail
upward_case "$member_setter" "$member_source" 'const WakeRegistrar r{nullptr};' fail
# A routine handed to a call that only runs it is an argument from the caller: no hook.
upward_case 'void ForEachWake(void (*visit)(int));' \
  'void ForEachWake(void (*visit)(int)) { for (int i = 0; i < 3; i++) if (visit) visit(i); }' \
  'void F() { ForEachWake(nullptr); }' pass
upward_case 'template <typename Fn> void ForEachWake(Fn&& visit) { visit(1); }' '' \
  'void F() { ForEachWake([](int) {}); }' pass
upward_case 'template <typename... Args> void Emplace(Args&&... args);' '' \
  'void F() { Emplace(1, 2); }' pass
# A listed upward hook passes; a listed one that no longer points up fails.
run_tree src/display/a.h 'extern void (*WakeRoutine)();' \
  src/text/b.cpp '#include "display/a.h"
void F() { WakeRoutine = nullptr; }' \
  scripts/layer_hooks_upward.txt 'src/display/a.h -> WakeRoutine  # why' pass
run_tree src/display/a.h 'extern void (*WakeRoutine)();' \
  scripts/layer_hooks_upward.txt 'src/display/a.h -> WakeRoutine' fail

# Hooks below the tier that a tier folder fills are listed with the folder that fills each.
below_header='struct ErrorCalls { void (*show)(int) = nullptr; };
extern ErrorCalls Calls;
using CountFn = int (*)();
bool InstallCountSource(CountFn fn);'
below_source='namespace { CountFn source; }
bool InstallCountSource(CountFn fn) { source = fn; return fn != nullptr; }'
below_case() {  # the filling file, its text, the list, expected
  run_tree src/gamedata/a.h "$below_header" src/gamedata/a.cpp "$below_source" \
    "$1" "$(printf '#include "gamedata/a.h"\n%s' "$2")" scripts/layer_hooks_below.txt "$3" "$4"
}
below_case src/map/b.cpp 'void F() { InstallCountSource(nullptr); }' '' fail
below_case src/map/b.cpp 'void F() { InstallCountSource(nullptr); }' 'src/gamedata/a.h -> InstallCountSource: map' pass
below_case src/map/b.cpp 'void F() { InstallCountSource(nullptr); }' 'src/gamedata/a.h -> InstallCountSource: text' fail
below_case src/display/b.cpp 'void F() { Calls.show = nullptr; }' '' fail
below_case src/display/b.cpp 'void F() { Calls.show = nullptr; }' 'src/gamedata/a.h -> Calls.show: display  # why' pass
# The caller of a hook below fills nothing; a listed fill that is gone fails; the app and
# the floors below fill without a list.
below_case src/display/b.cpp 'void F() { if (Calls.show) Calls.show(1); }' '' pass
below_case src/display/b.cpp 'void F() {}' 'src/gamedata/a.h -> Calls.show: display' fail
below_case src/app/b.cpp 'void F() { Calls.show = nullptr; InstallCountSource(nullptr); }' '' pass
below_case src/gamedata/b.cpp 'void F() { Calls.show = nullptr; }' '' pass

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

# Every routine of a table below the tier is listed on its own: a routine added to a table
# (or to the record a setter takes) that is already listed fails until it has its line.
table_header='struct LateCalls { void (*late)() = nullptr; };
struct WakeCalls { void (*wake)() = nullptr; LateCalls nested; };
extern WakeCalls Wakers;
void SetWakeCalls(const WakeCalls& calls);'
table_source='namespace { WakeCalls kept; }
void SetWakeCalls(const WakeCalls& calls) { kept = calls; }'
table_case() {  # the filling line, the list, expected
  run_tree src/gamedata/a.h "$table_header" src/gamedata/a.cpp "$table_source" \
    src/map/b.cpp "$(printf '#include "gamedata/a.h"\n%s' "$1")" scripts/layer_hooks_below.txt "$2" "$3"
}
both_listed='src/gamedata/a.h -> Wakers.wake: map
src/gamedata/a.h -> Wakers.nested.late: map'
table_case 'void F() { Wakers.wake = nullptr; }' 'src/gamedata/a.h -> Wakers.wake: map' pass
table_case 'void F() { Wakers.wake = nullptr; Wakers.nested.late = nullptr; }' 'src/gamedata/a.h -> Wakers.wake: map' fail
table_case 'void F() { Wakers.wake = nullptr; Wakers.nested.late = nullptr; }' "$both_listed" pass
table_case 'void F() { Wakers.nested = {}; }' 'src/gamedata/a.h -> Wakers.nested.late: map' pass
table_case 'void F() { Wakers = {}; }' 'src/gamedata/a.h -> Wakers.wake: map' fail
table_case 'void F() { Wakers = {}; }' "$both_listed" pass
table_case 'void F() { SetWakeCalls({}); }' 'src/gamedata/a.h -> SetWakeCalls.wake: map' fail
table_case 'void F() { SetWakeCalls({}); }' 'src/gamedata/a.h -> SetWakeCalls.wake: map
src/gamedata/a.h -> SetWakeCalls.nested.late: map' pass

# ---- The build's checks ----
# A scratch project of two floors, low below high, built with cmake/floors.cmake. Each
# spelling of an include is compiled twice: naming low's own header it builds, naming
# high's header the compile fails.
project_dir="$scratch/floors"
mkdir -p "$project_dir/src/low" "$project_dir/src/high" "$project_dir/relay"
cat > "$project_dir/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(floors_cases CXX)
include($root/cmake/floors.cmake)
foreach(folder low high)
  file(GLOB sources \${CMAKE_SOURCE_DIR}/src/\${folder}/*.cpp)
  add_library(\${folder} STATIC \${sources})
  player_floor(\${folder})
endforeach()
target_link_libraries(high PUBLIC low)
CMAKE
printf '#pragma once\ninline int Own() { return 1; }\n' > "$project_dir/src/low/own.h"
printf '#pragma once\ninline int Up() { return 2; }\n' > "$project_dir/src/high/up.h"
printf '#include "high/up.h"\n#include "low/own.h"\nint High() { return Up() + Own(); }\n' > "$project_dir/src/high/high.cpp"
# "@" stands for the header seen from src/low/ (../low/own.h, ../high/up.h), "@ROOT" for it
# seen from the include root (low/own.h, high/up.h).
spellings=(
  'plain|#include "@ROOT"'
  'root|#include "low/../@ROOT"'
  'macro|#define HEADER "@"
#include HEADER'
  'stringized|#define TEXT(x) #x
#define QUOTED(x) TEXT(x)
#include QUOTED(@)'
  'continued|#inc\
lude "@"'
  'digraph|%:include "@"'
  'import|#import "@"'
  'include_next|#include_next "@"'
  'raw_string|const char* opened = R"x(" /*)x";
#include "@"
const char* closed = "*/";'
  'symlink|#include "link_@KIND.h"'
  'relay|#include "../../relay/relay_@KIND.h"'
)
for kind in own up; do
  folder=low; [ "$kind" = up ] && folder=high
  ln -s "../$folder/$kind.h" "$project_dir/src/low/link_$kind.h"
  printf '#include "../src/%s/%s.h"\n' "$folder" "$kind" > "$project_dir/relay/relay_$kind.h"
  for spelling in "${spellings[@]}"; do
    text="${spelling#*|}"; text="${text//@KIND/$kind}"; text="${text//@ROOT/$folder/$kind.h}"
    printf '%s\nint Case_%s() { return 0; }\n' "${text//@/../$folder/$kind.h}" "$kind" > "$project_dir/src/low/${spelling%%|*}_$kind.cpp"
  done
done
if cmake -S "$project_dir" -B "$project_dir/build" -G Ninja >"$scratch/configure.log" 2>&1; then
  # Every object at once (-k 0: on past failures); a failed compile leaves no object.
  objects=(CMakeFiles/high.dir/src/high/high.cpp.o)
  for spelling in "${spellings[@]}"; do
    for kind in own up; do objects+=("CMakeFiles/low.dir/src/low/${spelling%%|*}_$kind.cpp.o"); done
  done
  ninja -C "$project_dir/build" -k 0 -j 4 "${objects[@]}" >"$scratch/build.log" 2>&1
  [ -f "$project_dir/build/${objects[0]}" ] ||
    { echo "high, which includes low's header, failed to build"; failed=1; }
  for spelling in "${spellings[@]}"; do
    for kind in own up; do
      expect=pass; [ "$kind" = up ] && expect=fail
      got=fail; [ -f "$project_dir/build/CMakeFiles/low.dir/src/low/${spelling%%|*}_$kind.cpp.o" ] && got=pass
      if [ "$got" != "$expect" ]; then
        echo "include spelled '${spelling%%|*}' of $kind.h from low: expected the compile to $expect, got $got"
        failed=1
      fi
    done
    # Found beside the file or through a link, the header is refused for what was opened.
    if [ "${spelling%%|*}" != plain ] && ! grep -q "/${spelling%%|*}_up.cpp (src/low/) opens src/high/up.h" "$scratch/build.log"; then
      echo "include spelled '${spelling%%|*}' of up.h from low: the build log holds no refusal of the file it opened"
      failed=1
    fi
  done
  [ "$failed" = 0 ] || sed 's/^/  /' "$scratch/build.log"
else
  echo "the scratch project of the floors failed to configure"; cat "$scratch/configure.log"; failed=1
fi

# The link check on archives of low and high, lowest first. Each case is a routine of low
# and what high defines; the reaches are compiled together, the rest apart as well, to see
# the check pass on them alone.
reach_cases=(
  'WeakCall|__attribute__((weak)) void WeakCall(); void CallsUp() { if (WeakCall) WeakCall(); }|void WeakCall() {}'
  'WeakLevel|__attribute__((weak)) extern int WeakLevel; int ReadsUp() { return &WeakLevel ? WeakLevel : 0; }|int WeakLevel = 3;'
  'PlainCall|void PlainCall(); void CallsUpPlainly() { PlainCall(); }|void PlainCall() {}'
  'WeakDefault|__attribute__((weak)) void WeakDefault() {} void CallsDefault() { WeakDefault(); }|void WeakDefault() {}'
)
clean_cases=(
  'Shared|inline int Shared() { return 1; } int LowShares() { return Shared(); }|inline int Shared() { return 1; } int HighShares() { return Shared(); }'
  'Down|void Down() {}|void Down(); void CallsDown() { Down(); }'
  'Nobody|__attribute__((weak)) void Nobody(); void MaybeCalls() { if (Nobody) Nobody(); }|'
)
link="$scratch/link"; mkdir -p "$link"
: > "$link/reach.cpp"; : > "$link/clean.cpp"; : > "$link/high.cpp"
for entry in "${reach_cases[@]}"; do rest="${entry#*|}"; printf '%s\n' "${rest%%|*}" >> "$link/reach.cpp"; printf '%s\n' "${rest#*|}" >> "$link/high.cpp"; done
for entry in "${clean_cases[@]}"; do rest="${entry#*|}"; printf '%s\n' "${rest%%|*}" >> "$link/clean.cpp"; printf '%s\n' "${rest#*|}" >> "$link/high.cpp"; done
for part in reach clean high; do c++ -c "$link/$part.cpp" -o "$link/$part.o" || failed=1; done
ar rc "$link/libclean.a" "$link/clean.o"; ar rc "$link/liblow.a" "$link/clean.o" "$link/reach.o"; ar rc "$link/libhigh.a" "$link/high.o"
bash "$root/cmake/floor_link_check.sh" nm "$link/libclean.a" "$link/libhigh.a" 2>"$link/clean.log" ||
  { echo "the link check refused a library that reaches nothing above:"; cat "$link/clean.log"; failed=1; }
if bash "$root/cmake/floor_link_check.sh" nm "$link/liblow.a" "$link/libhigh.a" 2>"$link/reach.log"; then
  echo "the link check passed a library that reaches one above"; failed=1
fi
for entry in "${reach_cases[@]}"; do
  grep -q "${entry%%|*}" "$link/reach.log" || { echo "the link check did not report ${entry%%|*}"; failed=1; }
done
for entry in "${clean_cases[@]}"; do
  if grep -q "${entry%%|*}" "$link/reach.log"; then echo "the link check reported ${entry%%|*}"; failed=1; fi
done
exit "$failed"
