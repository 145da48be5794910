/*
 * Turns a JSON game description into the files of a game folder: settings, common events and tile
 * sets under Data/BasicData, then maps, images, movies and sounds under Data, common-event files
 * and plain text files under the folder itself, and last the databases. Each *FromJson helper
 * resets one record, fills it from its JSON object with defaults for absent keys, and on a bad
 * value puts the reason in the shared error string and returns false. BuildGameFolder stops at the
 * first false, so files written before it stay on disk. Exceptions from missing keys, wrong JSON
 * types, number parsing or the filesystem are caught there and their text becomes the error.
 */
#include "game_builder.h"
#include "movie_writer.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/tilesets.h"
#include "map/map_file.h"
#include "png_writer.h"
#include "sound_writer.h"

// The databases come from the databases' own JSON reader.
#include "databases_json.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Always returns false, so callers can write `return Fail(...)` or `ok || Fail(...)`.
bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

// An empty byte vector counts as a failed encoding: nothing is written and the error names the
// path.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.empty()) return Fail(error, "cannot encode " + path.string());
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // True while the stream is still good; otherwise it fills the error and yields false.
  return out.good() || Fail(error, "cannot write " + path.string());
}

// Plain text files are small notes and settings the game reads, not bulk data.
constexpr size_t kMaxTextFileBytes = size_t{1} << 20;

// Closes before checking, so a failure in the final flush also shows up in fail(); trunc replaces
// any earlier file of that name.
bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return !out.fail() || Fail(error, "cannot write " + path.string());
}

// A name from the description must stay inside the folder it is written to.
bool SafeName(const std::string& name) {
  // Rejects an empty name, a leading '/' and any backslash; the loop below then rejects any ".."
  // component, so "maps/../x" fails while "a/b.png" passes.
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  for (const auto& part : fs::path(name))
    if (part == "..") return false;
  return true;
}

// Starts from the page default route, so a route without "options" or "commands" keeps those
// defaults.
bool RouteFromJson(const json& j, MoveRoute& r, std::string& error) {
  r = MoveRoute::PageDefault();
  if (j.contains("options")) {
    const auto& o = j["options"];
    if (!o.is_array() || o.size() != 6) return Fail(error, "route options need six values");
    for (size_t i = 0; i < 6; ++i) r.options[i] = o[i].get<uint8_t>();
  }
  for (const auto& c : j.value("commands", json::array())) {
    MoveCommand m;
    m.code = c.at("code").get<uint8_t>();
    m.intArgs = c.value("args", IntList{});
    m.text = c.value("text", std::string());
    // A command with more than 255 ints or a text longer than 254 bytes is refused.
    if (m.intArgs.size() > 255 || m.text.size() > 254)
      return Fail(error, "route command too large");
    r.commands.push_back(std::move(m));
  }
  return true;
}

}  // namespace

// args[0] holds the code and the JSON "args" follow it, so the 127 limit below counts the code
// too. This leaves room for 126 arguments.
bool CommandFromJson(const json& j, EventCommand& c, std::string& error) {
  c = EventCommand{};
  c.args = {j.at("code").get<int32_t>()};
  for (const auto& a : j.value("args", json::array())) c.args.push_back(a.get<int32_t>());
  c.indent = j.value("indent", 0);
  c.strings = j.value("strings", StringList{});
  c.extraBytes = j.value("extra", ByteList{});
  // route gets an element only when "route" is present, so it holds zero or one routes.
  if (j.contains("route")) {
    c.route.emplace_back();
    if (!RouteFromJson(j["route"], c.route[0], error)) return false;
  }
  if (c.args.size() > 127 || c.strings.size() > 127 || c.extraBytes.size() > 255)
    return Fail(error, "command too large");
  return true;
}

// Converts each element in order and stops at the first bad one, leaving the list partly filled.
bool CommandListFromJson(const json& j, EventCommandList& out, std::string& error) {
  out.clear();
  for (const auto& c : j) {
    out.emplace_back();
    if (!CommandFromJson(c, out.back(), error)) return false;
  }
  // Every list ends with the end command.
  if (out.empty() || out.back().args[0] != kEndOfListCode) {
    out.emplace_back();
    out.back().args[0] = kEndOfListCode;
  }
  return true;
}

// Absent keys take the defaults below, for example a graphic number of -1, opacity 255 and facing
// 2.
static bool PageFromJson(const json& j, EventPage& p, std::string& error) {
  p = EventPage{};
  p.graphicNumber = j.value("graphicNumber", -1);
  p.graphicName = j.value("graphic", std::string());
  p.facing = j.value("facing", 2);
  p.pattern = j.value("pattern", 1);
  p.opacity = j.value("opacity", 255);
  p.blend = j.value("blend", 0);
  p.trigger = j.value("trigger", 0);
  const auto conditions = j.value("conditions", json::array());
  // The loop below writes only slots 0 to 3, so a fifth condition is refused before any slot is
  // written.
  if (conditions.size() > 4) return Fail(error, "a page holds four conditions");
  for (size_t i = 0; i < conditions.size(); ++i) {
    p.conditionOps[i] = conditions[i].value("op", 0x21);
    p.conditionLeft[i] = conditions[i].value("left", 0);
    p.conditionRight[i] = conditions[i].value("right", 0);
  }
  if (j.contains("move") && !RouteFromJson(j["move"], p.route, error)) return false;
  if (!CommandListFromJson(j.value("commands", json::array()), p.commands, error)) return false;
  // The count includes the end command that CommandListFromJson may have appended.
  p.commandCount = static_cast<int32_t>(p.commands.size());
  if (j.contains("extraSettings")) p.extraSettings = j["extraSettings"].get<ByteList>();
  return true;
}

// Both sides must be 1 to 1000 cells, or the map is refused.
static bool MapFromJson(const json& j, MapFileData& m, std::string& error) {
  m = MapFileData{};
  m.header.name = j.value("name", std::string("map"));
  m.header.tilesetNumber = j.value("tileset", 0);
  m.header.width = j.at("width").get<int32_t>();
  m.header.height = j.at("height").get<int32_t>();
  if (m.header.width < 1 || m.header.height < 1 || m.header.width > 1000 || m.header.height > 1000)
    return Fail(error, "map size out of range");
  const auto& layers = j.at("layers");
  // The layer count defaults to the number of JSON layers (at least one), and "layerCount"
  // overrides it.
  m.layerCount = static_cast<int32_t>(std::max<size_t>(layers.size(), 1));
  if (j.contains("layerCount")) m.layerCount = j["layerCount"].get<int32_t>();
  m.ResizeLayers();
  // The vector is grown to whichever is larger, so every JSON layer has a slot even when
  // "layerCount" is smaller.
  m.layers.resize(std::max<size_t>(layers.size(), static_cast<size_t>(m.layerCount)));
  for (size_t l = 0; l < layers.size(); ++l) {
    const auto& layer = layers[l];
    // Cells are indexed [x][y]: one column of height cells for each x.
    auto& cells = m.layers[l];
    cells.assign(m.header.width, IntList(m.header.height, kEmptyCell));
    int fill = layer.value("fill", kEmptyCell);
    for (auto& column : cells) std::fill(column.begin(), column.end(), fill);
    const auto legend = layer.value("legend", json::object());
    const auto rows = layer.value("rows", json::array());
    // Each row string is one y, read one character per x. Rows and characters past the map size
    // are ignored, and a character not in the legend keeps the fill. With width 3, row "ab" and
    // legend {"a": 5}, cells 0, 1 and 2 get 5, fill and fill.
    for (size_t y = 0; y < rows.size() && y < size_t(m.header.height); ++y) {
      std::string row = rows[y].get<std::string>();
      for (size_t x = 0; x < row.size() && x < size_t(m.header.width); ++x) {
        std::string key(1, row[x]);
        if (legend.contains(key)) cells[x][y] = legend[key].get<int32_t>();
      }
    }
  }
  // "id", "x" and "y" are required; a missing one throws and ends the build with that message.
  for (const auto& e : j.value("events", json::array())) {
    MapEventData ev(e.at("id").get<int32_t>());
    ev.name = e.value("name", std::string());
    ev.x = e.at("x").get<int32_t>();
    ev.y = e.at("y").get<int32_t>();
    ev.pages.clear();
    // An event without "pages" gets one page built from an empty object, which means all page
    // defaults.
    for (const auto& p : e.value("pages", json::array({json::object()}))) {
      ev.pages.emplace_back();
      if (!PageFromJson(p, ev.pages.back(), error)) return false;
    }
    ev.pageCount = static_cast<int32_t>(ev.pages.size());
    m.events.push_back(std::move(ev));
  }
  return true;
}

static bool CommonEventFromJson(const json& j, CommonEvent& e, std::string& error) {
  e = CommonEvent{};
  e.name = j.value("name", std::string());
  e.trigger = j.value("trigger", 0x20);
  e.conditionVariable = j.value("conditionVariable", 2000000);
  e.conditionValue = j.value("conditionValue", 0);
  e.returnVariable = j.value("returnVariable", -1);
  e.note = j.value("note", std::string());
  const json selfVariableNamesJson = j.value("selfVariableNames", json::object());
  // Keys are decimal slot numbers from 0 to 99. A key std::stoi cannot read throws and ends the
  // build.
  for (const auto& [key, value] : selfVariableNamesJson.items()) {
    int n = std::stoi(key);
    if (n < 0 || n >= 100) return Fail(error, "self variable number out of range");
    e.selfVariableNames[n] = value.get<std::string>();
  }
  return CommandListFromJson(j.value("commands", json::array()), e.commands, error);
}

static bool SettingsFromJson(const json& j, BasicSettings& s, std::string& error) {
  s = BasicSettings{};
  if (j.contains("title")) *s.GameTitle = j["title"].get<std::string>();
  const json bytesJson = j.value("bytes", json::object());
  // Keys index the byte table. A value is cast to 8 bits without a range check, so 300 is stored
  // as 44.
  for (const auto& [key, value] : bytesJson.items()) {
    size_t i = std::stoul(key);
    if (i >= s.bytes.size()) return Fail(error, "byte setting out of range");
    s.bytes[i] = static_cast<uint8_t>(value.get<int>());
  }
  const json shortsJson = j.value("shorts", json::object());
  for (const auto& [key, value] : shortsJson.items()) {
    size_t i = std::stoul(key);
    if (i >= s.shorts.size()) return Fail(error, "short setting out of range");
    s.shorts[i] = value.get<int16_t>();
  }
  const json textsJson = j.value("texts", json::object());
  for (const auto& [key, value] : textsJson.items()) {
    size_t i = std::stoul(key);
    if (i >= s.texts.size()) return Fail(error, "text setting out of range");
    s.texts[i] = value.get<std::string>();
  }
  s.TextEncodingMode = j.value("textEncodingMode", -1);
  s.BindFields();
  return true;
}

static bool TilesetFromJson(const json& j, Tileset& t, std::string& error) {
  t = Tileset{};
  t.name = j.value("name", std::string());
  const auto images = j.value("images", json::array());
  if (images.size() > 32) return Fail(error, "a tile set holds 32 image names");
  for (size_t i = 0; i < images.size(); ++i) t.imageNames[i] = images[i].get<std::string>();
  // Tags and attributes of the base chips (chip numbers from 32 on); autotiles 0-31.
  const auto chips = j.value("chips", json::array());
  // Slots 0 to 31 are the autotiles; chip i of the JSON goes to slot 32 + i. With two chips both
  // arrays hold 34 entries.
  t.chipTags.assign(32 + chips.size(), 0);
  t.chipAttributes.assign(32 + chips.size(), 0);
  // The autotile slots carry their own number as their tag.
  for (int i = 0; i < 32; ++i) t.chipTags[i] = static_cast<uint8_t>(i);
  for (size_t i = 0; i < chips.size(); ++i) {
    t.chipTags[32 + i] = chips[i].value("tag", 0);
    t.chipAttributes[32 + i] = chips[i].value("attributes", 0);
  }
  // Autotile k (1 to 31) keeps its attributes in slot k.
  const auto autotiles = j.value("autotiles", json::array());
  if (autotiles.size() > 31) return Fail(error, "a tile set holds 31 autotiles");
  // JSON autotile i fills slot 1 + i, so slot 0 keeps attribute 0.
  for (size_t i = 0; i < autotiles.size(); ++i) t.chipAttributes[1 + i] = autotiles[i].value("attributes", 0);
  return true;
}

// Settings, common events and tile set data are written even when the description has none of
// them, built from defaults.
bool BuildGameFolder(const json& d, const std::string& gameFolder, std::string& error) {
  try {
    fs::path root(gameFolder);
    fs::path data = root / "Data";
    fs::path basic = data / "BasicData";
    fs::create_directories(basic);
    // Texts default to UTF-8, and encodingIndex must lie from 0 to 6 (default 1). Both are passed
    // to the encoders below.
    bool utf8 = d.value("textsUtf8", true);
    int encoding = d.value("encodingIndex", 1);
    if (encoding < 0 || encoding > 6) return Fail(error, "encodingIndex out of range");

    BasicSettings settings;
    if (!SettingsFromJson(d.value("settings", json::object()), settings, error)) return false;
    if (!WriteFile(basic / "Game.dat", WriteBasicSettings(settings, utf8, encoding), error)) return false;

    CommonEventList commons;
    const auto events = d.value("commonEvents", json::array());
    // The count passed is never below one: with no "commonEvents" it is SetCount(1).
    commons.SetCount(static_cast<int>(std::max<size_t>(events.size(), 1)));
    for (size_t i = 0; i < events.size(); ++i) {
      if (!CommonEventFromJson(events[i], commons.events[i], error)) return false;
    }
    commons.SetCount(static_cast<int>(commons.Size()));
    if (!WriteFile(basic / "CommonEvent.dat", WriteCommonEventData(commons, utf8), error)) return false;

    TilesetList tilesets;
    const auto sets = d.value("tilesets", json::array());
    // Without "tilesets" the list keeps whatever a default TilesetList holds.
    if (!sets.empty()) tilesets.sets.resize(sets.size());
    for (size_t i = 0; i < sets.size(); ++i)
      if (!TilesetFromJson(sets[i], tilesets.sets[i], error)) return false;
    if (!WriteFile(basic / "TileSetData.dat", WriteTilesetData(tilesets, utf8), error)) return false;

    for (const auto& m : d.value("maps", json::array())) {
      std::string file = m.at("file").get<std::string>();
      if (!SafeName(file)) return Fail(error, "map file name leaves the data folder: " + file);
      MapFileData map;
      if (!MapFromJson(m, map, error)) return false;
      if (!WriteFile(data / file, WriteMapFileData(map, utf8), error)) return false;
    }

    for (const auto& img : d.value("images", json::array())) {
      std::string file = img.at("file").get<std::string>();
      if (!SafeName(file)) return Fail(error, "image name leaves the data folder: " + file);
      // DrawImage replaces this image with one of the size its kind calls for.
      RgbaImage image(1, 1);
      if (!DrawImage(img, image, error)) return false;
      // WritePng opens the file directly, so its folder must exist first.
      fs::create_directories((data / file).parent_path());
      if (!WritePng((data / file).string(), image)) return Fail(error, "cannot write " + file);
    }

    // Short test movies: "frames" at 25 per second, cycling through "colors".
    for (const auto& mv : d.value("movies", json::array())) {
      std::string file = mv.at("file").get<std::string>();
      if (!SafeName(file)) return Fail(error, "movie name leaves the data folder: " + file);
      TestMovie movie;
      movie.width = mv.value("width", 64);
      movie.height = mv.value("height", 48);
      movie.frames = mv.value("frames", 25);
      movie.withSound = mv.value("sound", false);
      std::vector<uint32_t> colours;
      for (const auto& c : mv.value("colors", json::array({"#FF0000", "#0000FF"})))
        colours.push_back(std::stoul(c.get<std::string>().substr(1), nullptr, 16));
      const int per = std::max(1, movie.frames / static_cast<int>(std::max<size_t>(colours.size(), 1)));
      // The lambda captures copies, so it stays valid after this loop iteration ends.
      movie.colour = [colours, per](int frame) {
        return colours.empty() ? 0u : colours[std::min<size_t>(frame / per, colours.size() - 1)];
      };
      fs::create_directories((data / file).parent_path());
      if (!WriteTestMovie((data / file).string(), movie, error)) return false;
    }

    for (const auto& snd : d.value("sounds", json::array())) {
      std::string file = snd.at("file").get<std::string>();
      if (!SafeName(file)) return Fail(error, "sound name leaves the data folder: " + file);
      std::vector<uint8_t> bytes = WriteSound(snd, error);
      // An empty result counts as failure; the file name goes in front of the message WriteSound
      // left in error.
      if (bytes.empty()) return Fail(error, file + ": " + error);
      if (!WriteFile(data / file, bytes, error)) return false;
    }

    for (const auto& f : d.value("commonFiles", json::array())) {
      std::string file = f.at("file").get<std::string>();
      if (!SafeName(file)) return Fail(error, "file name leaves the game folder: " + file);
      std::vector<CommonEvent> list;
      for (const auto& e : f.value("events", json::array())) {
        list.emplace_back();
        if (!CommonEventFromJson(e, list.back(), error)) return false;
      }
      // Common-event files go to the game folder itself, not to Data.
      if (!WriteFile(root / file, WriteCommonFile(list, utf8), error)) return false;
    }

    // Plain text files, byte for byte, each named once, relative to the game folder.
    std::set<std::string> textFiles;
    for (const auto& t : d.value("textFiles", json::array())) {
      const std::string file = t.at("file").get<std::string>();
      if (!SafeName(file)) return Fail(error, "file name leaves the game folder: " + file);
      // The normalised name is used both for the duplicate check and as the path, so "a/./b.txt"
      // and "a/b.txt" count as the same file.
      const std::string name = fs::path(file).lexically_normal().generic_string();
      // A name that normalises to nothing, ".", or a folder such as "notes/" is refused.
      if (name.empty() || name == "." || name.back() == '/') return Fail(error, "text file without a file name: " + file);
      if (!textFiles.insert(name).second) return Fail(error, "text file listed twice: " + file);
      const std::string text = t.at("text").get<std::string>();
      if (text.size() > kMaxTextFileBytes)
        return Fail(error, file + " is larger than " + std::to_string(kMaxTextFileBytes) + " bytes");
      if (!WriteText(root / name, text, error)) return false;
    }

    if (d.contains("databases") &&
        !BuildDatabasesFromJson(d["databases"], basic.string() + "/", error))
      return false;
    return true;
  } catch (const std::exception& e) {
    // Catches JSON lookup and type errors, std::stoi and std::stoul failures and filesystem errors
    // alike.
    return Fail(error, e.what());
  }
}
