// A description may come in parts: the main file plus part files that add to it, so that
// several people can grow one demo game without editing the same lines.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Adds `part` to `base`:
// - top-level arrays are appended (`images`, `commonFiles`, ...);
// - `maps`: an entry whose `file` names a map already there adds its `events` to that map;
//   any other entry is a new map;
// - `commonEvents`: each entry carries "id" and fills that slot; empty events fill the gaps;
// - `databases.<name>.types[]`: matched by "id"; their `rows` carry "id" and fill that slot,
//   empty rows filling the gaps;
// - `settings` and other scalars belong to the main file.
// A slot already taken, a missing "id" or a mismatched shape is an error.
bool MergeDescriptionPart(nlohmann::json& base, const nlohmann::json& part, std::string& error);
