// A game description in parts: the main description plus part files, each adding its own
// maps, events, common events, database rows and files. Parts are merged in the order given
// (the demo passes them in file-name order):
// - a top-level list (images, commonFiles, or a new one) is appended to;
// - a map whose "file" is already described adds its events to it; any other is a new map;
// - a common event carries "id" and goes to that slot (empty events fill the gaps);
// - a database type is matched by "id" (a new id adds the type); its rows carry "id" and go
//   to that slot (empty rows fill the gaps).
// A slot that is already taken, an entry without "id" and any other kind of top-level value
// are errors: two parts never overwrite each other silently.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

bool MergeDescriptionPart(nlohmann::json& description, const nlohmann::json& part, std::string& error);
