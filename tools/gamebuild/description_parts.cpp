#include "description_parts.h"

#include <algorithm>

using nlohmann::json;

namespace {

bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

bool SlotOf(const json& entry, const std::string& where, size_t& slot, std::string& error) {
  if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer())
    return Fail(error, where + ": each entry needs an integer \"id\"");
  const int64_t id = entry["id"].get<int64_t>();
  if (id < 0 || id > 100000) return Fail(error, where + ": \"id\" out of range");
  slot = static_cast<size_t>(id);
  return true;
}

// Puts each entry of `entries` into `list` at its "id", filling gaps with `filler`.
bool PlaceById(json& list, const json& entries, const json& filler, const std::string& where, std::string& error) {
  if (!list.is_array()) list = json::array();
  for (const json& entry : entries) {
    size_t slot = 0;
    if (!SlotOf(entry, where, slot, error)) return false;
    if (slot < list.size()) return Fail(error, where + ": slot " + std::to_string(slot) + " is taken");
    while (list.size() < slot) list.push_back(filler);
    list.push_back(entry);
  }
  return true;
}

bool MergeMaps(json& maps, const json& partMaps, std::string& error) {
  if (!maps.is_array()) maps = json::array();
  for (const json& map : partMaps) {
    const std::string file = map.value("file", std::string());
    auto same = std::find_if(maps.begin(), maps.end(), [&](const json& m) { return m.value("file", std::string()) == file; });
    if (same == maps.end()) {
      maps.push_back(map);
      continue;
    }
    json& events = (*same)["events"];
    if (!events.is_array()) events = json::array();
    for (const json& event : map.value("events", json::array())) {
      const int id = event.value("id", -1);
      for (const json& e : events)
        if (e.value("id", -2) == id) return Fail(error, file + ": event " + std::to_string(id) + " is taken");
      events.push_back(event);
    }
  }
  return true;
}

bool MergeDatabases(json& databases, const json& partDatabases, std::string& error) {
  for (const auto& [name, section] : partDatabases.items()) {
    json& types = databases[name]["types"];
    if (!types.is_array()) types = json::array();
    for (const json& type : section.value("types", json::array())) {
      size_t id = 0;
      if (!SlotOf(type, name + " type", id, error)) return false;
      auto same = std::find_if(types.begin(), types.end(), [&](const json& t) { return t.value("id", -1) == static_cast<int64_t>(id); });
      if (same == types.end()) {
        // A new type, kept in ascending order of ids.
        auto after = std::find_if(types.begin(), types.end(), [&](const json& t) { return t.value("id", -1) > static_cast<int64_t>(id); });
        types.insert(after, type);
        continue;
      }
      if (!PlaceById((*same)["rows"], type.value("rows", json::array()), json::object(),
                     name + " type " + std::to_string(id) + " row", error))
        return false;
    }
  }
  return true;
}

}  // namespace

bool MergeDescriptionPart(json& description, const json& part, std::string& error) {
  if (!part.is_object()) return Fail(error, "a part must be an object");
  for (const auto& [key, value] : part.items()) {
    if (key == "maps") {
      if (!MergeMaps(description["maps"], value, error)) return false;
    } else if (key == "commonEvents") {
      if (!PlaceById(description["commonEvents"], value, json::object(), "commonEvents", error)) return false;
    } else if (key == "databases") {
      if (!MergeDatabases(description["databases"], value, error)) return false;
    } else if (value.is_array()) {
      json& list = description[key];
      if (!list.is_array()) list = json::array();
      list.insert(list.end(), value.begin(), value.end());
    } else {
      return Fail(error, "a part cannot set \"" + key + "\"");
    }
  }
  return true;
}
