/*
 * Turns the JSON description of the three databases into files. BuildDatabasesFromJson walks the
 * "system", "user" and "variable" sections and fills one Database per section through
 * TypeFromJson. It then hands that Database to BuildDatabaseProjectFile and BuildDatabaseDataFile
 * and writes each result with WriteBytes. TypeFromJson appends types in id order and pads skipped
 * ids with empty types, so a type's position in db.types is its id. The first failed check stops
 * the whole build with a message naming the section, type, row and field, and files written for
 * earlier sections stay on disk.
 */
#include "databases_json.h"

#include <climits>
#include <filesystem>
#include <fstream>

#include "gamedata/database.h"

using nlohmann::json;

namespace {

bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

// Accepts only JSON integers that fit in int. Floats, strings and out-of-range numbers such as
// 3000000000 return false and leave out unchanged.
bool ReadInt(const json& value, int& out) {
  if (!value.is_number_integer()) return false;
  const int64_t v = value.get<int64_t>();
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// One type of the description into db (appended at its id).
bool TypeFromJson(const json& j, Database& db, const std::string& where, std::string& error) {
  if (!j.is_object()) return Fail(error, where + ": a type must be an object");
  int id = db.TypeCount();
  // Without "id" the type takes the next free id. An explicit id below TypeCount (a repeat or a
  // descending one) or above 9999 fails. With 3 types, "id": 5 pads ids 3 and 4, while "id": 2
  // fails.
  if (j.contains("id") && (!ReadInt(j["id"], id) || id < db.TypeCount() || id > 9999)) {
    return Fail(error, where + ": \"id\" must be unique, ascending and below 10000");
  }
  // Types skipped by the ids have no fields and no entries.
  while (db.TypeCount() < id) {
    // Clearing right after emplace_back makes sure the padding type has no rows, data names or
    // defaults, whatever the default constructors put there.
    db.types.emplace_back();
    db.types.back().rows.clear();
    db.typeInfos.emplace_back();
    db.typeInfos.back().dataNames.clear();
    db.typeInfos.back().fieldDefaults.clear();
  }
  const std::string here = where + " type " + std::to_string(id);
  DatabaseType type;
  DatabaseTypeInfo info;
  info.typeName = j.value("name", std::string());
  info.memo = j.value("memo", std::string());
  // The link name falls back to "name" when "linkName" is absent.
  type.name = j.value("linkName", info.typeName);
  if (j.contains("dataIdMode") && !ReadInt(j["dataIdMode"], type.dataIdMode)) {
    return Fail(error, here + ": \"dataIdMode\" must be an integer");
  }

  const json fields = j.value("fields", json::array());
  if (!fields.is_array() || fields.size() > static_cast<size_t>(kDatabaseMaxFields)) {
    return Fail(error, here + ": \"fields\" must be a list of at most 100 fields");
  }
  // kinds records each field as 0 (none), 1 (int) or 2 (string). Int and string fields are
  // numbered separately from their bases, so kinds int, string, int give the codes IntBase+0,
  // StringBase+0 and IntBase+1.
  std::vector<int> kinds;
  int ints = 0, strings = 0;
  info.fieldNames.clear();
  info.fieldDefaults.clear();
  for (const json& f : fields) {
    // A field without "kind" is an int. A "none" field gets code 0 and stores nothing in rows, but
    // it still keeps a name and a default.
    const std::string kind = f.value("kind", std::string("int"));
    int def = 0;
    if (f.contains("default") && !ReadInt(f["default"], def)) {
      return Fail(error, here + ": a field default must be an integer");
    }
    if (kind == "int") {
      type.fieldCodes.push_back(kDatabaseIntFieldBase + ints++);
      kinds.push_back(1);
    } else if (kind == "string") {
      type.fieldCodes.push_back(kDatabaseStringFieldBase + strings++);
      kinds.push_back(2);
    } else if (kind == "none") {
      type.fieldCodes.push_back(0);
      kinds.push_back(0);
    } else {
      return Fail(error, here + ": field kind \"" + kind + "\" is not int, string or none");
    }
    info.fieldNames.push_back(f.value("name", std::string()));
    info.fieldDefaults.push_back(def);
  }

  const json rows = j.value("rows", json::array());
  if (!rows.is_array()) return Fail(error, here + ": \"rows\" must be a list");
  // count defaults to the number of listed rows. A larger count adds entries that carry only the
  // field defaults and an empty name.
  int count = static_cast<int>(rows.size());
  if (j.contains("count") && (!ReadInt(j["count"], count) || count < static_cast<int>(rows.size()) ||
                              count > 100000)) {
    return Fail(error, here + ": \"count\" must be at least the number of rows and at most 100000");
  }
  // Entries without values take no stored bytes; the player reads at most 65536 of them.
  if (ints + strings == 0 && count > 65536) {
    return Fail(error, here + ": a type without int or string fields holds at most 65536 entries");
  }
  // rows and dataNames both get count entries, so the row index d is the entry id.
  type.rows.assign(static_cast<size_t>(count), DatabaseRow{});
  info.dataNames.assign(static_cast<size_t>(count), std::string());
  for (int d = 0; d < count; ++d) {
    DatabaseRow& row = type.rows[d];
    row.ints.assign(static_cast<size_t>(ints), 0);
    row.strings.assign(static_cast<size_t>(strings), std::string());
    for (size_t f = 0; f < kinds.size(); ++f) {
      // Each int slot starts from its field's default. The slot is found by code % 1000, the same
      // index used when values are read below.
      if (kinds[f] == 1) row.ints[type.fieldCodes[f] % 1000] = info.fieldDefaults[f];
    }
    // Entries past the listed rows keep their defaults and stay unnamed.
    if (d >= static_cast<int>(rows.size())) continue;
    const json& r = rows[d];
    const std::string rowWhere = here + " row " + std::to_string(d);
    if (!r.is_object()) return Fail(error, rowWhere + ": a row must be an object");
    info.dataNames[d] = r.value("name", std::string());
    const json values = r.value("values", json::array());
    // Values are positional: value f fills field f. A shorter list leaves later fields at their
    // defaults, and a value given for a "none" field is ignored.
    if (!values.is_array() || values.size() > kinds.size()) {
      return Fail(error, rowWhere + ": \"values\" must be a list with at most one value per field");
    }
    for (size_t f = 0; f < values.size(); ++f) {
      const int code = type.fieldCodes[f];
      if (kinds[f] == 1) {
        if (!ReadInt(values[f], row.ints[code % 1000])) {
          return Fail(error, rowWhere + " field " + std::to_string(f) + ": an integer is needed");
        }
      } else if (kinds[f] == 2) {
        if (!values[f].is_string()) {
          return Fail(error, rowWhere + " field " + std::to_string(f) + ": a text is needed");
        }
        row.strings[code % 1000] = values[f].get<std::string>();
      }
    }
  }
  // The type lands at index id because the padding loop brought TypeCount up to id.
  db.types.push_back(std::move(type));
  db.typeInfos.push_back(std::move(info));
  return true;
}

// trunc replaces any earlier file. Checking the stream after the write catches both a failed open
// and a failed write.
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) return Fail(error, "cannot write " + path.string());
  return true;
}

}  // namespace

bool BuildDatabasesFromJson(const json& databases, const std::string& basicDataFolder, std::string& error) {
  try {
    if (!databases.is_object()) return Fail(error, "\"databases\" must be an object");
    struct Entry {
      const char* key;
      const char* file;
      int kind;
    };
    // Each section key maps to a fixed file base name and database kind, and the sections are
    // written in this order.
    const Entry entries[] = {{"system", "SysDataBase", kSystemDatabaseKind},
                             {"user", "DataBase", kUserDatabaseKind},
                             {"variable", "CDataBase", kVariableDatabaseKind}};
    std::error_code ec;
    // The error code is ignored here; a folder that cannot be created shows up as a write failure
    // below.
    std::filesystem::create_directories(basicDataFolder, ec);
    for (const Entry& e : entries) {
      Database db;
      db.kind = e.kind;
      DatabaseFileOptions options;
      // A missing section becomes {}, which gives a database with no types and default options.
      const json section = databases.value(e.key, json::object());
      if (!section.is_object()) return Fail(error, std::string("\"") + e.key + "\" must be an object");
      // nlohmann's value() throws if the key is present with a type that does not convert, and
      // that exception is reported through the catch below.
      options.textIsUtf8 = section.value("textIsUtf8", true);
      if (!ReadInt(section.value("scrambleMode", json(0)), options.scrambleMode) || options.scrambleMode < 0 ||
          options.scrambleMode > 255) {
        return Fail(error, std::string(e.key) + ": \"scrambleMode\" must be 0 to 255");
      }
      int seed = 0;
      if (!ReadInt(section.value("scrambleSeed", json(0)), seed) || seed < 0 || seed > 255) {
        return Fail(error, std::string(e.key) + ": \"scrambleSeed\" must be 0 to 255");
      }
      options.scrambleSeed = static_cast<uint8_t>(seed);
      const json types = section.value("types", json::array());
      if (!types.is_array()) return Fail(error, std::string(e.key) + ": \"types\" must be a list");
      for (const json& t : types) {
        if (!TypeFromJson(t, db, e.key, error)) return false;
      }
      // Names are joined by plain concatenation, so basicDataFolder must end in a separator:
      // "Data/BasicData/" + "DataBase" gives "Data/BasicData/DataBase.project".
      const std::string base = basicDataFolder + e.file;
      if (!WriteBytes(base + ".project", BuildDatabaseProjectFile(db, options), error)) return false;
      if (!WriteBytes(base + ".dat", BuildDatabaseDataFile(db, options), error)) return false;
    }
    return true;
  } catch (const std::exception& ex) {
    return Fail(error, ex.what());
  }
}
