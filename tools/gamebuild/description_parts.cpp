/*
 * Merges one description part into the main description JSON, key by key. "maps" merge by file
 * name with their events appended, while "commonEvents" and database rows go to the index their
 * "id" names. Other list keys are appended, and any other key is refused. PlaceById pads lists
 * with {} placeholders and refuses a filled slot; FillGaps then turns the remaining placeholders
 * into blank entries. A failure can leave base partly merged.
 */
#include "description_parts.h"

using nlohmann::json;

namespace {

constexpr long long kMaxSlot = 100000;

bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

// A placeholder is exactly an empty object. An entry given with only an "id" also becomes {} once
// the id is erased, so its slot still counts as free.
bool IsEmptySlot(const json& j) { return j.is_object() && j.empty(); }

// Puts each entry of `entries` at the index its "id" names; `blank` fills the gaps (its
// entries are written as {} and given the blank's shape after the merge).
bool PlaceById(json& target, const json& entries, const std::string& what, std::string& error) {
  if (!target.is_array()) target = json::array();
  if (!entries.is_array()) return Fail(error, what + " must be a list");
  for (const json& entry : entries) {
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer())
      return Fail(error, what + " entry without a whole-number \"id\"");
    const long long id = entry["id"].get<long long>();
    // kMaxSlot bounds the padding: an id of 100000 grows the list to 100001 entries.
    if (id < 0 || id > kMaxSlot) return Fail(error, what + " id out of range");
    const size_t slot = static_cast<size_t>(id);
    while (target.size() <= slot) target.push_back(json::object());
    if (!IsEmptySlot(target[slot]))
      return Fail(error, what + " slot " + std::to_string(id) + " is taken");
    json copy = entry;
    copy.erase("id");
    target[slot] = std::move(copy);
  }
  return true;
}

// Maps match on "file". An unknown file is appended whole, while a known one only gets m's events,
// and m's other keys are dropped. An event without "id" compares as -1 against -2 for stored
// events that lack one, so such events never collide.
bool MergeMaps(json& maps, const json& parts, std::string& error) {
  if (!maps.is_array()) maps = json::array();
  if (!parts.is_array()) return Fail(error, "maps must be a list");
  for (const json& m : parts) {
    if (!m.is_object() || !m.contains("file")) return Fail(error, "map entry without \"file\"");
    json* existing = nullptr;
    for (json& old : maps)
      if (old.value("file", std::string()) == m["file"].get<std::string>()) existing = &old;
    if (!existing) {
      maps.push_back(m);
      continue;
    }
    json& events = (*existing)["events"];
    if (!events.is_array()) events = json::array();
    for (const json& e : m.value("events", json::array())) {
      const int id = e.value("id", -1);
      for (const json& old : events)
        if (old.value("id", -2) == id)
          return Fail(error, "event " + std::to_string(id) + " of " + m["file"].get<std::string>() +
                                 " is taken");
      events.push_back(e);
    }
  }
  return true;
}

// Types match on "id" within each named database. A new type keeps its own keys but starts with
// empty rows, and the rows of every part are then placed by PlaceById. A later part's other keys
// for an existing type are ignored.
bool MergeDatabases(json& databases, const json& parts, std::string& error) {
  if (!parts.is_object()) return Fail(error, "databases must be an object");
  for (const auto& [name, db] : parts.items()) {
    json& types = databases[name]["types"];
    if (!types.is_array()) types = json::array();
    for (const json& t : db.value("types", json::array())) {
      if (!t.contains("id")) return Fail(error, "database type without \"id\"");
      json* existing = nullptr;
      for (json& old : types)
        if (old.value("id", -1) == t["id"].get<int>()) existing = &old;
      if (!existing) {
        json fresh = t;
        fresh["rows"] = json::array();
        types.push_back(fresh);
        existing = &types.back();
      }
      if (!PlaceById((*existing)["rows"], t.value("rows", json::array()), name + " rows", error))
        return false;
    }
  }
  return true;
}

// Gaps left by PlaceById become blank entries of their kind.
void FillGaps(json& list, const json& blank) {
  if (!list.is_array()) return;
  for (json& entry : list)
    if (IsEmptySlot(entry)) entry = blank;
}

}  // namespace

bool MergeDescriptionPart(json& base, const json& part, std::string& error) {
  if (!part.is_object()) return Fail(error, "a part must be an object");
  for (const auto& [key, value] : part.items()) {
    if (key == "maps") {
      if (!MergeMaps(base["maps"], value, error)) return false;
    } else if (key == "commonEvents") {
      if (!PlaceById(base["commonEvents"], value, "commonEvents", error)) return false;
      // After filling, every slot below the highest id is taken, so a later part can no longer
      // claim those ids.
      FillGaps(base["commonEvents"], json{{"name", ""}, {"commands", json::array()}});
    } else if (key == "databases") {
      if (!MergeDatabases(base["databases"], value, error)) return false;
      // Gaps are filled in every type of every database, not only the types this part touched.
      for (auto& [name, db] : base["databases"].items())
        for (json& t : db["types"])
          if (t.contains("rows")) FillGaps(t["rows"], json{{"name", ""}, {"values", json::array()}});
    } else if (value.is_array()) {
      json& list = base[key];
      if (list.is_null()) list = json::array();
      if (!list.is_array()) return Fail(error, key + " is not a list in the main file");
      for (const json& v : value) list.push_back(v);
    } else {
      return Fail(error, "a part cannot set \"" + key + "\"");
    }
  }
  return true;
}
