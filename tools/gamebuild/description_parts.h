// Merges a part file into a game description, so that each piece of demo content can
// live in a file of its own.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Adds `part` to `description`:
// - top-level arrays (images, common files, ...) are appended;
// - `maps`: an entry whose "file" names a map already there adds its events to that map
//   (an event id already there is an error); any other entry is a new map;
// - `commonEvents`: each entry carries "id" and goes to that slot; empty events fill the
//   gap; a slot already taken is an error;
// - `databases.<name>.types[]`: matched by "id" (a new id is a new type); their rows carry
//   "id" and go to that slot; empty rows fill the gap; a taken slot is an error.
// Other top-level values of the part are an error.
bool MergeDescriptionPart(nlohmann::json& description, const nlohmann::json& part, std::string& error);
