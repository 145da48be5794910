#!/usr/bin/env bash
# Checks the floors of src/: a file under src/<folder>/ may include headers of its own floor
# and the floors below, never above; SDL is included only under src/platform/.
# Floors, lowest first: platform < foundation < messages < gamedata < the game tier < app.
# Inside the game tier the folders run one way too:
#   sound_input < display < text < picture < map < save < interpreter < scene.
# Every folder under src/ stands on a floor: a folder the check does not know fails it.
# It reads include lines as text, a quick word before any build; the build holds the floors
# by what the compiler opened and the linker resolved (cmake/floors.cmake).
#
# An include is judged by the file it names, however it is spelled: "folder/x.h",
# <folder/x.h>, "../folder/x.h", "./x.h", paths with "." and ".." segments. A quoted name is
# looked for beside the including file first, then under src/ (the include root); a name in
# angle brackets under src/ only, so <map> stays the standard header it is.
#
# Routines that a lower folder keeps and calls are found by their type, whatever they are
# called: a routine type is a function pointer, a std::function, an alias of one or a
# struct holding one (directly, in a member struct or in a container). A routine table is
# an `extern` object of such a type; it is filled where a file assigns to it or to one of
# its routine members. A routine field of any struct declared in a header is filled where a
# file assigns to that field, through whatever object. A setter is any function or constructor that takes a routine
# (function pointer, std::function, template callable, struct of them) and keeps it beyond
# the call: assigns it to something that is not a local of its own or hands it on to
# another setter. A function that only calls the routine it is given (an argument from the
# caller) is no setter. A setter is filled where a file names it.
#
# Three lists hold the exceptions; each only shrinks: an entry that names nothing any more
# fails too (delete the line).
#   scripts/layer_allowlist.txt     includes against the tier's order, "file -> header"
#                                   (the header as a path under src/);
#   scripts/layer_hooks_upward.txt  routine tables and setters declared in a tier folder's
#                                   header and filled by a later tier folder, "header -> name";
#   scripts/layer_hooks_below.txt   routines declared below the tier (platform, foundation,
#                                   messages, gamedata) and filled by a tier folder, each on
#                                   its own line, "header -> routine: folder": a table's
#                                   routine is "Table.member", a routine of the record a
#                                   setter takes "Setter.member", a single routine its name.
# Usage: check_layers.sh [source root]. Prints every breach; exits 1 when there is one.
# LAYER_CHECK_LIST_HOOKS=1 also prints every routine table, field and setter it found.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
list_or_empty() { if [ -f "$root/scripts/$1" ]; then echo "$root/scripts/$1"; else echo /dev/null; fi; }
allow="$(list_or_empty layer_allowlist.txt)"
hooks_upward="$(list_or_empty layer_hooks_upward.txt)"
hooks_below="$(list_or_empty layer_hooks_below.txt)"
tier_order="sound_input display text picture map save interpreter scene"

find "$root/src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) | sort |
  awk -v root="$root/" -v allow="$allow" -v hooks_upward="$hooks_upward" \
    -v hooks_below="$hooks_below" -v tier_order="$tier_order" '
# ---- Reading: comments out, string and character literals emptied ----
# Strips comments from one line (a block comment may span lines: in_block carries it).
# keep_strings 0 also empties string and character literals.
function strip(line, keep_strings,    out, i, n, c, d, q) {
  if (!in_block && line !~ /[\/"\047]/) return line
  out = ""; n = length(line); i = 1
  while (i <= n) {
    c = substr(line, i, 1); d = substr(line, i, 2)
    if (in_block) {
      if (d == "*/") { in_block = 0; i += 2 } else i++
      continue
    }
    if (d == "//") break
    if (d == "/*") { in_block = 1; i += 2; out = out " "; continue }
    if (c == "\"" || c == "\047") {
      q = c; out = out c; i++
      while (i <= n && substr(line, i, 1) != q) {
        if (substr(line, i, 1) == "\\") { if (keep_strings) out = out substr(line, i, 2); i += 2; continue }
        if (keep_strings) out = out substr(line, i, 1)
        i++
      }
      out = out q; i++
      continue
    }
    out = out c; i++
  }
  return out
}
# The text with every <...> left out ("->" is no bracket).
function without_angles(text,    out, i, c, d) {
  out = ""; d = 0
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "<") { d++; continue }
    if (c == ">" && substr(text, i - 1, 1) != "-") { if (d > 0) d--; continue }
    if (d == 0) out = out c
  }
  return out
}
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function read_list(path, set,    entry) {
  while ((getline entry < path) > 0) {
    sub(/#.*/, "", entry); entry = trim(entry); gsub(/[ \t]+/, " ", entry)
    if (entry != "") set[entry] = 0
  }
}
# A path with its "." and ".." segments resolved; "" when it leaves the source root.
function normalize(path,    parts, n, i, out, k, stack) {
  n = split(path, parts, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") { if (k == 0) return ""; k--; continue }
    stack[++k] = parts[i]
  }
  out = ""
  for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") stack[i]
  return out
}
function folder_of(path,    f) {
  if (substr(path, 1, 4) != "src/") return ""
  f = substr(path, 5)
  if (index(f, "/") == 0) return ""
  sub(/\/.*/, "", f)
  return f
}
# ---- Declarations ----
# The identifiers of a text, in order, into list; answers their count.
function identifiers(text, list,    n) {
  n = 0
  while (match(text, /[A-Za-z_][A-Za-z0-9_]*/)) {
    list[++n] = substr(text, RSTART, RLENGTH); text = substr(text, RSTART + RLENGTH)
  }
  return n
}
function direct_routine(text) { return text ~ /\([ \t]*\*/ || text ~ /std[ \t]*::[ \t]*function[ \t]*</ }
# Whether a type (or a parameter, a member) holds a routine; extra names the template
# parameters that stand for one.
function holds_routine(text, extra,    ids, n, i) {
  if (direct_routine(text)) return 1
  n = identifiers(text, ids)
  for (i = 1; i <= n; i++) if ((ids[i] in routine_type) || index(" " extra " ", " " ids[i] " ")) return 1
  return 0
}
# Whether a parameter hands over a routine: a function pointer, a std::function, an alias
# of one, a struct of nothing but routines, or (tparams) a template parameter. A parameter
# of the owner type itself (copy and move) hands over nothing new.
function passes_routine(text, tparams, owner,    ids, n, i) {
  if (direct_routine(text)) return 1
  n = identifiers(text, ids)
  for (i = 1; i <= n; i++) {
    if (ids[i] == owner) return 0
    if ((ids[i] in alias_target) && (ids[i] in routine_type)) return 1
    if (ids[i] in routine_table_type) return 1
    if (index(" " tparams " ", " " ids[i] " ")) return 1
  }
  return 0
}
# The declared name of a parameter or member.
function declared_name(text,    ids, n) {
  if (match(text, /\([ \t]*\*[ \t]*[A-Za-z_][A-Za-z0-9_]*/)) {
    text = substr(text, RSTART, RLENGTH); sub(/^\([ \t]*\*[ \t]*/, "", text); return text
  }
  sub(/=.*/, "", text); sub(/\{.*/, "", text); gsub(/\[[^]]*\]/, "", text)
  n = identifiers(text, ids)
  return n > 0 ? ids[n] : ""
}
# The text between the parenthesis at "open" and its match.
function inside_parens(text, open,    depth, i, c, n) {
  depth = 0; n = length(text)
  for (i = open; i <= n; i++) {
    c = substr(text, i, 1)
    if (c == "(") depth++
    else if (c == ")") { depth--; if (depth == 0) return substr(text, open + 1, i - open - 1) }
  }
  return substr(text, open + 1)
}
# Splits parameters at the commas outside (), <> and {}.
function split_params(text, list,    n, depth, i, c, start) {
  n = 0; depth = 0; start = 1
  if (trim(text) == "" || trim(text) == "void") return 0
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "(" || c == "<" || c == "{") depth++
    else if (c == ")" || c == ">" || c == "}") depth--
    else if (c == "," && depth == 0) { list[++n] = substr(text, start, i - start); start = i + 1 }
  }
  list[++n] = substr(text, start)
  return n
}
# A statement of a header, ended by ";", "{" or "}", in the scope kind at the top.
function statement(text, ender, header,    kind, name) {
  text = trim(text)
  kind = scope_kind[depth]
  if (ender == "{") {
    if (text ~ /(^|[^A-Za-z0-9_])enum([^A-Za-z0-9_]|$)/) { push("other", ""); return }
    if (text ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/ || text ~ /^extern[ \t]*""$/) { push("ns", ""); return }
    if ((kind == "ns" || kind == "struct") && text !~ /\(/ && text !~ /=/ &&
        match(text, /(^|[^A-Za-z0-9_])(struct|class|union)[ \t]+[A-Za-z_][A-Za-z0-9_]*/)) {
      name = substr(text, RSTART, RLENGTH); sub(/.*(struct|class|union)[ \t]+/, "", name)
      push("struct", name); return
    }
  }
  if (kind == "ns" || kind == "struct") declaration(text, header, kind == "struct" ? scope_name[depth] : "")
  if (ender == "{") push("other", "")
}
function push(kind, name) { depth++; scope_kind[depth] = kind; scope_name[depth] = name }
function declaration(text, header, owner,    tparams, t, name, open, before, flat, k) {
  if (text == "") return
  tparams = ""
  if (match(text, /^template[ \t]*<[^>]*>/)) {
    t = substr(text, RSTART + 8, RLENGTH - 8); text = trim(substr(text, RSTART + RLENGTH))
    while (match(t, /(typename|class)[ \t.]+[A-Za-z_][A-Za-z0-9_]*/)) {
      name = substr(t, RSTART, RLENGTH); sub(/^(typename|class)[ \t.]+/, "", name)
      tparams = tparams " " name; t = substr(t, RSTART + RLENGTH)
    }
  }
  if (text ~ /^(friend|static_assert|return|public|private|protected)([^A-Za-z0-9_]|$)/) return
  if (match(text, /^using[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=/)) {
    name = substr(text, 1, RLENGTH - 1); sub(/^using[ \t]+/, "", name); name = trim(name)
    alias_target[name] = substr(text, RLENGTH + 1); return
  }
  if (text ~ /^typedef[ \t]/) {
    name = declared_name(text); alias_target[name] = text; return
  }
  # A function: a name followed by its parameters, with a type (or its struct) before the
  # name and no "=" (template arguments set aside: std::function<void()> names no function).
  flat = without_angles(text)
  if (match(flat, /[A-Za-z_~][A-Za-z0-9_:~]*[ \t]*\(/)) {
    name = trim(substr(flat, RSTART, RLENGTH - 1)); before = substr(flat, 1, RSTART - 1)
    if (before !~ /=/ && name !~ /^(operator|decltype|alignas|__attribute__|noexcept)$/ && name !~ /::/ &&
        (trim(before) != "" || name == owner) && substr(flat, RSTART + RLENGTH) !~ /^[ \t]*[*&]/ && match(text, "(^|[^A-Za-z0-9_])" name "[ \t]*\\(")) {
      open = RSTART + RLENGTH - 1
      sub(/^~/, "", name)
      k = ++functions
      fn_name[k] = name; fn_header[k] = header; fn_owner[k] = owner; fn_tparams[k] = tparams
      fn_params[k] = inside_parens(text, open)
      return
    }
  }
  object(text, header, owner)
}
# A data member (owner set) or a namespace-scope object.
function object(text, header, owner,    name, type) {
  name = declared_name(text)
  if (name == "") return
  type = text; sub(/=.*/, "", type)
  if (owner != "") {
    member_count[owner]++; member_header[owner] = header
    member_name[owner, member_count[owner]] = name
    member_type[owner, member_count[owner]] = type
    return
  }
  if (text ~ /^extern[ \t]/) { externs++; ext_name[externs] = name; ext_type[externs] = type; ext_header[externs] = header }
}
# The routine members reached from a type, as "|prefix.name|prefix.member.name|".
function routine_paths(type, prefix, seen,    ids, n, i, s, m, out, path) {
  out = ""
  n = identifiers(type, ids)
  for (i = 1; i <= n; i++) {
    s = ids[i]
    if (!(s in member_count) || (s in seen)) continue
    seen[s] = 1
    for (m = 1; m <= member_count[s]; m++) {
      path = prefix (prefix != "" ? "." : "") member_name[s, m]
      if (direct_routine(member_type[s, m]) || alias_routine(member_type[s, m])) out = out "|" path
      else if (holds_routine(member_type[s, m], "")) out = out routine_paths(member_type[s, m], path, seen)
    }
    delete seen[s]
  }
  return out
}
# The routines of the records of routines a setter takes, as "|name|member.name|"; "" when
# it takes single routines only.
function setter_paths(k,    list, n, i, out, seen) {
  out = ""
  n = split_params(fn_params[k], list)
  for (i = 1; i <= n; i++) {
    if (direct_routine(list[i]) || alias_routine(list[i]) || !table_type_named(list[i])) continue
    delete seen
    out = out routine_paths(list[i], "", seen)
  }
  return out
}
# The routines hook h names in a line that fills it, as "|Name|Name.member|": a setter that
# takes records of routines fills each of their routines; a table is filled where a member
# path (or the whole table) is assigned, each routine under that path.
function filled_routines(h, line,    out, rest, path) {
  if (hook_paths[h] == "") return "|" hook_name[h]
  if (!(h in hook_table)) return routines_under(h, "")
  out = ""; rest = line
  while (match(rest, "(^|[^A-Za-z0-9_.>])" hook_name[h] "[ \t]*((\\.|->)[A-Za-z_][A-Za-z0-9_]*[ \t]*|\\[[^]]*\\][ \t]*)*=([^=]|$)")) {
    path = substr(rest, RSTART, RLENGTH); rest = substr(rest, RSTART + RLENGTH)
    sub("^[^A-Za-z0-9_]*" hook_name[h], "", path); sub(/=.*$/, "", path)
    gsub(/\[[^]]*\]|[ \t]/, "", path); gsub(/->/, ".", path); sub(/^\./, "", path)
    out = out routines_under(h, path)
  }
  return out
}
function routines_under(h, path,    out, n, i, list) {
  out = ""
  n = split(substr(hook_paths[h], 2), list, "|")
  for (i = 1; i <= n; i++)
    if (path == "" || list[i] == path || index(list[i], path ".") == 1) out = out "|" hook_name[h] "." list[i]
  return out
}
function alias_routine(type,    ids, n, i) {
  n = identifiers(type, ids)
  for (i = 1; i <= n; i++) if ((ids[i] in alias_target) && (ids[i] in routine_type)) return 1
  return 0
}
function table_type_named(type,    ids, n, i) {
  n = identifiers(type, ids)
  for (i = 1; i <= n; i++) if (ids[i] in routine_table_type) return 1
  return 0
}
# ---- Definitions: does a setter keep the routine it is given? ----
function joined(file,    i, s) {
  if (file in joined_text) return joined_text[file]
  s = ""
  for (i = 1; i <= lines[file]; i++) if (code[file, i] !~ /^[ \t]*#/) s = s " " code[file, i]
  joined_text[file] = s
  return s
}
# The body of the first definition of fn k in its folder, with its parameters ahead of it
# ("params\001body"); "" when none is found.
function definition(k,    f, text, rest, at, open, params, after, body, d, i, c, pattern) {
  pattern = "(^|[^A-Za-z0-9_])" (fn_owner[k] != "" ? "(" fn_owner[k] "[ \t]*::[ \t]*)?" : "") fn_name[k] "[ \t]*\\("
  for (f = 1; f <= files; f++) {
    if (folder_of(file_name[f]) != folder_of(fn_header[k])) continue
    rest = joined(file_name[f])
    while (match(rest, pattern)) {
      open = RSTART + RLENGTH - 1
      params = inside_parens(rest, open)
      after = substr(rest, open + length(params) + 2)
      rest = after
      if (!match(after, /^[ \t]*(const[ \t]*)?(noexcept[ \t]*)?(override[ \t]*)?(->[^{;]*)?(:[^;{]*(\{[^}]*\}[^;{]*)*)?\{/)) continue
      body = substr(after, RLENGTH + 1); d = 1
      for (i = 1; i <= length(body); i++) {
        c = substr(body, i, 1)
        if (c == "{") d++
        else if (c == "}") { d--; if (d == 0) break }
      }
      return params "\001" substr(body, 1, i - 1)
    }
  }
  return ""
}
function keeps_routine(k,    eq, def, params, body, list, n, i, p, name, s, lhs, ids, m, local) {
  def = definition(k)
  if (def == "") {  # declared only: a routine type keeps, a bare template parameter does not
    n = split_params(fn_params[k], list)
    for (i = 1; i <= n; i++) if (passes_routine(list[i], "", fn_owner[k])) return 1
    return 0
  }
  params = substr(def, 1, index(def, "\001") - 1); body = substr(def, index(def, "\001") + 1)
  n = split_params(params, list)
  for (i = 1; i <= n; i++) {
    p = list[i]
    if (!passes_routine(p, fn_tparams[k], fn_owner[k])) continue
    name = declared_name(p)
    if (name == "") return 1
    # A template parameter stands for a routine only where the body calls it.
    if (!passes_routine(p, "", fn_owner[k]) && body !~ ("(^|[^A-Za-z0-9_.>])" name "[ \t]*\\(|invoke[ \t]*\\([ \t]*" name "([^A-Za-z0-9_]|$)")) continue
    # Stored: "x = <an expression of name>" (name not called there); x not a local by value.
    s = " " body
    while (match(s, "[^=!<>]=[ \t]*([^;]*[^A-Za-z0-9_.>])?" name "([^A-Za-z0-9_(]|$)")) {
      lhs = substr(s, 1, RSTART); eq = substr(s, RSTART + 2, 1); s = substr(s, RSTART + RLENGTH)
      if (eq == "=") continue  # a comparison
      sub(/.*[;{}][ \t]*/, "", lhs); sub(/^(else[ \t]+)?((if|while|for)[ \t]*\(.*\))?[ \t]*/, "", lhs)
      m = identifiers(lhs, ids)
      if (m == 0) continue
      if (m > 1 && lhs !~ /[.>\[]/) continue  # a declaration of a local
      local = "[A-Za-z0-9_>*][ \t]+" ids[1] "[ \t]*[;={(:\\[,]|[A-Za-z0-9_>*][ \t]+" ids[1] "[ \t]*$"
      if ((params "," body) ~ local && (params "," body) !~ ("[A-Za-z0-9_>][ \t]*&[ \t]*" ids[1] "[ \t]*[;={:,)]")) continue
      return 1
    }
    # Put into a container, or handed on to another function that keeps it.
    if (body ~ ("(push_back|emplace_back|emplace|insert|push)[ \t]*\\([^;]*(^|[^A-Za-z0-9_])" name "([^A-Za-z0-9_]|$)")) return 1
    s = body
    while (match(s, "[A-Za-z_][A-Za-z0-9_]*[ \t]*\\(([^;]*[^A-Za-z0-9_])?" name "[ \t]*[,)]")) {
      lhs = substr(s, RSTART, RLENGTH); s = substr(s, RSTART + RLENGTH)
      sub(/[ \t]*\(.*/, "", lhs)
      if (lhs != fn_name[k] && (lhs in setter_name)) return 1
    }
  }
  return 0
}
BEGIN {
  read_list(allow, allowed)
  read_list(hooks_upward, upward_allowed)
  read_list(hooks_below, below_allowed)
  split("platform foundation messages gamedata", low, " ")
  for (i = 1; i <= 4; i++) floor[low[i]] = i - 1
  tiers = split(tier_order, tier, " ")
  for (i = 1; i <= tiers; i++) { floor[tier[i]] = 4; rank[tier[i]] = i }
  floor["app"] = 5
  failures = 0

  files = 0
  while ((getline path < "-") > 0) {
    name = substr(path, length(root) + 1)
    file_name[++files] = name; exists[name] = 1
    in_block = 0; n = 0
    while ((getline line < path) > 0) {
      n++
      kept = strip(line, 1)
      if (kept ~ /^[ \t]*#[ \t]*include/) include_line[name, n] = kept
      in_block_after = in_block; in_block = 0
      code[name, n] = kept ~ /["\047]/ ? strip(kept, 0) : kept
      in_block = in_block_after
    }
    close(path)
    lines[name] = n
  }

  # Every header: its statements, with the scopes they stand in.
  for (f = 1; f <= files; f++) {
    name = file_name[f]
    if (name !~ /\.(h|hpp)$/ || folder_of(name) == "") continue
    depth = 0; scope_kind[0] = "ns"
    rest = joined(name); pending = ""
    while (match(rest, /[;{}]/)) {
      text = pending substr(rest, 1, RSTART - 1); ender = substr(rest, RSTART, 1)
      rest = substr(rest, RSTART + 1); pending = ""
      if (ender == "}") {
        if (scope_kind[depth] == "struct" || scope_kind[depth] == "ns") statement(text, ";", name)
        if (depth > 0) depth--
        continue
      }
      statement(text, ender, name)
    }
  }
  # The routine types: aliases and structs, until no more are found.
  for (a in alias_target) if (direct_routine(alias_target[a])) routine_type[a] = 1
  for (s in member_count)
    for (m = 1; m <= member_count[s]; m++) if (direct_routine(member_type[s, m])) routine_type[s] = 1
  do {
    changed = 0
    for (a in alias_target) if (!(a in routine_type) && holds_routine(alias_target[a], "")) { routine_type[a] = 1; changed = 1 }
    for (s in member_count) {
      if (s in routine_type) continue
      for (m = 1; m <= member_count[s]; m++) if (holds_routine(member_type[s, m], "")) { routine_type[s] = 1; changed = 1; break }
    }
  } while (changed)

  # Structs of nothing but routines (the type of a table).
  do {
    changed = 0
    for (s in member_count) {
      if (s in routine_table_type) continue
      all = 1
      for (m = 1; m <= member_count[s] && all; m++) {
        t = member_type[s, m]
        if (!direct_routine(t) && !alias_routine(t) && !table_type_named(t)) all = 0
      }
      if (all) { routine_table_type[s] = 1; changed = 1 }
    }
  } while (changed)

  # Routine tables.
  hooks = 0
  for (e = 1; e <= externs; e++) {
    if (!holds_routine(ext_type[e], "")) continue
    h = ++hooks
    hook_name[h] = ext_name[e]; hook_header[h] = ext_header[e]
    delete seen
    hook_paths[h] = direct_routine(ext_type[e]) || alias_routine(ext_type[e]) ? "" : routine_paths(ext_type[e], "", seen)
    hook_table[h] = 1
    # A fill assigns the table, a routine of it or a member that holds routines.
    leaves = hook_paths[h]; gsub(/\./, "|", leaves)
    name = ext_name[e]
    hook_use[h] = "(^|[^A-Za-z0-9_.>])" name "[ \t]*=([^=]|$)"
    if (leaves != "")
      hook_use[h] = hook_use[h] "|(^|[^A-Za-z0-9_.>])" name "[ \t]*((\\.|->)[A-Za-z_][A-Za-z0-9_]*[ \t]*|\\[[^]]*\\][ \t]*)*(\\.|->)(" substr(leaves, 2) ")[ \t]*=([^=]|$)"
  }
  # Setters: functions taking a routine that they keep. A setter may keep it by handing it on
  # to another setter, so the list grows until it holds still.
  for (k = 1; k <= functions; k++) {
    n = split_params(fn_params[k], plist)
    for (i = 1; i <= n; i++) if (passes_routine(plist[i], fn_tparams[k], fn_owner[k])) { takes_routine[k] = 1; break }
  }
  do {
    changed = 0
    for (k = 1; k <= functions; k++) {
      if (!(k in takes_routine) || (k in is_setter)) continue
      if (keeps_routine(k)) { is_setter[k] = 1; setter_name[fn_name[k]] = 1; changed = 1 }
    }
  } while (changed)
  for (k = 1; k <= functions; k++) {
    if (!(k in is_setter)) continue
    h = ++hooks
    hook_name[h] = fn_name[k]; hook_header[h] = fn_header[k]
    hook_paths[h] = setter_paths(k)
    if (fn_owner[k] == "") hook_use[h] = "(^|[^A-Za-z0-9_])" fn_name[k] "([^A-Za-z0-9_]|$)"
    else if (fn_name[k] == fn_owner[k]) hook_use[h] = "(^|[^A-Za-z0-9_])" fn_name[k] "([^A-Za-z0-9_]|$)"
    else hook_use[h] = "(\\.|->|::)[ \t]*" fn_name[k] "[ \t]*\\("
  }
  # Routine members of the structs: filled where a file assigns to one, through any object.
  for (s in member_count)
    for (m = 1; m <= member_count[s]; m++) {
      t = member_type[s, m]
      if (!direct_routine(t) && !alias_routine(t)) continue
      h = ++hooks
      hook_name[h] = s "::" member_name[s, m]; hook_header[h] = member_header[s]
      hook_use[h] = "(\\.|->)[ \t]*" member_name[s, m] "[ \t]*=([^=]|$)"
    }
  for (h = 1; h <= hooks; h++) hook_folder[h] = folder_of(hook_header[h])
  if (ENVIRON["LAYER_CHECK_LIST_HOOKS"] != "")
    for (h = 1; h <= hooks; h++) print "hook: " hook_header[h] " -> " hook_name[h] (hook_paths[h] != "" ? " (" substr(hook_paths[h], 2) ")" : "")

  # ---- Every file: its includes, and the hooks it fills ----
  for (f = 1; f <= files; f++) {
    file = file_name[f]
    folder = folder_of(file)
    own = (folder in floor) ? floor[folder] : -1
    if (own < 0 && folder != "" && !(folder in unknown)) {
      unknown[folder] = 1
      print "src/" folder "/: a folder on no floor (add it to the floors of scripts/check_layers.sh)"; failures++
    }
    dir = file; sub(/\/[^\/]*$/, "", dir)
    for (i = 1; i <= lines[file]; i++) {
      if ((file, i) in include_line) check_include(file, folder, own, dir, include_line[file, i])
      if (!(folder in rank)) continue
      line = code[file, i]
      # One hook a line: the routine member of a table is not reported again as a member.
      for (h = 1; h <= hooks; h++) {
        if (hook_folder[h] == folder || floor[hook_folder[h]] > 4 ||
            ((hook_folder[h] in rank) && rank[hook_folder[h]] > rank[folder])) continue
        if (line !~ hook_use[h]) continue
        if (hook_folder[h] in rank) {
          key = hook_header[h] " -> " hook_name[h]
          if (key in upward_allowed) upward_allowed[key] = 1
          else if (!((key, file) in reported)) {
            reported[key, file] = 1
            print file ": fills " key " of an earlier tier folder (a hook that points up)"; failures++
          }
        } else {
          # Each routine of a table, or of the record a setter takes, is listed on its own.
          routines = filled_routines(h, line)
          if (routines == "") routines = "|" hook_name[h]  # a fill the paths do not name: the table
          count = split(routines, routine, "|")
          for (r = 2; r <= count; r++) {
            key = hook_header[h] " -> " routine[r] ": " folder
            if (key in below_allowed) below_allowed[key] = 1
            else if (!((key, file) in reported)) {
              reported[key, file] = 1
              print file ": fills " key " of a floor below the tier (list it in layer_hooks_below.txt)"; failures++
            }
          }
        }
        break
      }
    }
  }
  for (key in allowed)
    if (!allowed[key]) { print "layer_allowlist.txt: \"" key "\" is no longer included: delete the line"; failures++ }
  for (key in upward_allowed)
    if (!upward_allowed[key]) { print "layer_hooks_upward.txt: \"" key "\" no longer points up: delete the line"; failures++ }
  for (key in below_allowed)
    if (!below_allowed[key]) { print "layer_hooks_below.txt: \"" key "\" is filled there no more: delete the line"; failures++ }
  if (failures > 0) { print "layer check: " failures " breach(es) of the floors"; exit 1 }
  n = 0; for (key in allowed) n++
  m = 0; for (key in upward_allowed) m++
  b = 0; for (key in below_allowed) b++
  print "layer check: every include stands on its floor (" n " allowed against the tier\047s order, " m " upward hooks, " b " hooks below the tier filled from it)"
  exit 0
}
# The file an include names, as a path from the source root; "" for a header outside the
# project (a system or library header).
function include_target(dir, header, quoted,    beside, under) {
  under = normalize("src/" header)
  if (quoted) {
    beside = normalize(dir "/" header)
    if (beside != "" && (beside in exists)) return beside
    if (under != "" && (under in exists)) return under
    return header ~ /^\.\.?\// ? beside : under
  }
  if (under != "" && (under in exists)) return under
  if (index(header, "/") && (folder_of(under) in floor)) return under
  return ""
}
function check_include(file, folder, own, dir, line,    header, quoted, target, top, key) {
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
  quoted = substr(line, 1, 1) == "\""
  if (!quoted && substr(line, 1, 1) != "<") return
  header = substr(line, 2)
  if (quoted) sub(/".*/, "", header); else sub(/>.*/, "", header)
  if (header ~ /^SDL/ && folder != "platform") {
    print file ": includes <" header "> outside src/platform/"; failures++
    return
  }
  target = include_target(dir, header, quoted)
  top = folder_of(target)
  if (!(top in floor)) return
  if (own >= 0 && floor[top] > own) {
    print file ": includes \"" header "\" (" target ") from a higher floor"; failures++
  } else if ((folder in rank) && (top in rank) && rank[top] > rank[folder]) {
    key = file " -> " substr(target, 5)
    if (key in allowed) allowed[key] = 1
    else { print file ": includes \"" header "\" (" target ") against the game tier\047s order"; failures++ }
  }
}'
