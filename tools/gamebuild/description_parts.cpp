#include "description_parts.h"

#include <algorithm>

using nlohmann::json;

namespace {

bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

// The slot an entry names by "id" (0 .. limit - 1), or -1.
int SlotOf(const json& entry, int limit) {
  if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer()) return -1;
  const int64_t id = entry["id"].get<int64_t>();
  return id >= 0 && id < limit ? static_cast<int>(id) : -1;
}

// Puts entry into list[slot]; gaps become empty objects, which count as free.
bool PlaceInSlot(json& list, int slot, json entry, const std::string& what, std::string& error) {
  while (static_cast<int>(list.size()) <= slot) list.push_back(json::object());
  json& at = list[static_cast<size_t>(slot)];
  if (!at.is_object() || !at.empty()) return Fail(error, what + " " + std::to_string(slot) + " is already taken");
  entry.erase("id");
  if (entry.empty()) entry["name"] = "";  // placed, so no longer free
  at = std::move(entry);
  return true;
}

bool MergeMaps(json& maps, const json& parts, std::string& error) {
  for (const json& m : parts) {
    if (!m.is_object() || !m.contains("file")) return Fail(error, "a map of a part needs \"file\"");
    auto same = std::find_if(maps.begin(), maps.end(), [&](const json& b) { return b.value("file", "") == m["file"]; });
    if (same == maps.end()) {
      maps.push_back(m);
      continue;
    }
    json& events = (*same)["events"];
    if (events.is_null()) events = json::array();
    for (const json& e : m.value("events", json::array())) {
      const bool taken = std::any_of(events.begin(), events.end(),
                                     [&](const json& b) { return b.value("id", -1) == e.value("id", -2); });
      if (taken) return Fail(error, "map event " + e.value("id", json(-1)).dump() + " of " + m["file"].get<std::string>() + " is already taken");
      events.push_back(e);
    }
  }
  return true;
}

constexpr int kMaxCommonEvents = 100000;
constexpr int kMaxTypes = 10000;
constexpr int kMaxRows = 100000;

bool MergeCommonEvents(json& events, const json& parts, std::string& error) {
  for (const json& e : parts) {
    const int slot = SlotOf(e, kMaxCommonEvents);
    if (slot < 0) return Fail(error, "a common event of a part needs an \"id\" below 100000");
    if (!PlaceInSlot(events, slot, e, "common event", error)) return false;
  }
  return true;
}

bool MergeTypes(json& types, const json& parts, const std::string& database, std::string& error) {
  for (const json& t : parts) {
    const int id = SlotOf(t, kMaxTypes);
    if (id < 0) return Fail(error, "a " + database + " database type of a part needs an \"id\" below 10000");
    auto same = std::find_if(types.begin(), types.end(), [&](const json& b) { return b.value("id", -1) == id; });
    if (same == types.end()) {
      json added = t;
      added["rows"] = json::array();
      types.push_back(std::move(added));
      std::stable_sort(types.begin(), types.end(),
                       [](const json& a, const json& b) { return a.value("id", 0) < b.value("id", 0); });
      same = std::find_if(types.begin(), types.end(), [&](const json& b) { return b.value("id", -1) == id; });
    }
    json& rows = (*same)["rows"];
    if (rows.is_null()) rows = json::array();
    for (const json& r : t.value("rows", json::array())) {
      const int slot = SlotOf(r, kMaxRows);
      if (slot < 0) return Fail(error, "a row of a part needs an \"id\" below 100000");
      const std::string what = database + " database type " + std::to_string(id) + " row";
      if (!PlaceInSlot(rows, slot, r, what, error)) return false;
    }
  }
  return true;
}

}  // namespace

bool MergeDescriptionPart(json& description, const json& part, std::string& error) {
  if (!part.is_object()) return Fail(error, "a part must be an object");
  for (const auto& [key, value] : part.items()) {
    json& into = description[key];
    if (key == "maps") {
      if (into.is_null()) into = json::array();
      if (!value.is_array() || !into.is_array()) return Fail(error, "\"maps\" must be a list");
      if (!MergeMaps(into, value, error)) return false;
    } else if (key == "commonEvents") {
      if (into.is_null()) into = json::array();
      if (!value.is_array() || !into.is_array()) return Fail(error, "\"commonEvents\" must be a list");
      if (!MergeCommonEvents(into, value, error)) return false;
    } else if (key == "databases") {
      if (!value.is_object()) return Fail(error, "\"databases\" must be an object");
      for (const auto& [database, section] : value.items()) {
        json& types = into[database]["types"];
        if (types.is_null()) types = json::array();
        if (!section.is_object() || !types.is_array()) return Fail(error, "database " + database + " must hold a list of types");
        if (!MergeTypes(types, section.value("types", json::array()), database, error)) return false;
      }
    } else if (value.is_array() && (into.is_null() || into.is_array())) {
      if (into.is_null()) into = json::array();
      for (const json& v : value) into.push_back(v);
    } else {
      return Fail(error, "a part cannot change \"" + key + "\"");
    }
  }
  return true;
}
