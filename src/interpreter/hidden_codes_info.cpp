// Hidden codes 7 to 18, 22 and 23: the game's files, sounds, event names, pictures, tile
// images, characters' graphics, the title and the databases' field kinds. Lookups only.
//
// Names of files and folders pass the game folder's path rules before anything is looked
// up: a refused name is answered as missing without touching the file system.
#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/game_files.h"
#include "foundation/paths.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/database.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/hidden_code_params.h"
#include "interpreter/hidden_codes.h"
#include "map/game_map.h"
#include "picture/picture_list.h"
#include "platform/dx_sound.h"

namespace {

// The answer of lookups by number when nothing matches; lookups by name answer "-1" instead, and
// the file checks answer "0".
constexpr char kNotFound[] = "<<NotFound>>";
// The largest sound file measured: beyond it the length is answered as unknown.
constexpr uint64_t kMaxMeasuredSoundBytes = 512ull << 20;

// The rest of the text after the code's literal.
std::string Rest(const std::string& text, HiddenCode code) {
  // For "<<GET_FILE_EXIST>>Data/a.png" the rest is "Data/a.png"; a text no longer than the literal
  // gives an empty rest.
  const std::string literal = HiddenCodeLiteral(code);
  return text.size() > literal.size() ? text.substr(literal.size()) : std::string();
}
int32_t NumberAfter(const std::string& text, HiddenCode code) {
  // No digits after the literal read 0, so "<<GET_TILE_FILENAME>>" asks for image 0.
  return HiddenNumberAt(text, std::string(HiddenCodeLiteral(code)).size());
}

// A name from the game, with "\\" as "/", normalised relative to the game folder; false
// when the path rules refuse it.
bool SafeGameName(std::string name, std::string& relative) {
  // Backslashes become slashes before the path rules see the name, so "Data\\a.png" is judged as
  // "Data/a.png"; an empty name, or one that normalises to nothing, is refused.
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || !IsSafeRelativePath(name)) return false;
  return NormalizeRelativePath(name, 0, relative) && !relative.empty();
}

std::string FolderPart(const std::string& relative) {
  // Keeps the trailing slash: "Data/BGM/a.ogg" gives "Data/BGM/", and a bare name gives the empty
  // root folder.
  const size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
}
std::string NamePart(const std::string& relative) {
  // For "Data/BGM/a.ogg" this gives "a.ogg".
  const size_t slash = relative.rfind('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// The entries of a game folder: its files and folders on disk and its archived files.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names = ListGameFolderFiles(folder);
  // The root folder is resolved as ".", and only folders are added from the disk, with files left
  // to the folder listing; an iteration error ends the scan with what was gathered so far.
  const std::string onDisk = ResolveGameFilePath(folder.empty() ? std::string(".") : folder);
  std::error_code ec;
  if (!onDisk.empty() && std::filesystem::is_directory(onDisk, ec)) {
    for (std::filesystem::directory_iterator it(onDisk, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  }
  return names;
}

bool AnyEntryMatches(const std::string& relative) {
  const std::string pattern = NamePart(relative);
  for (const std::string& name : FolderEntries(FolderPart(relative)))
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

std::string FileExists(Game_EventInterpreter&, const std::string& text) {
  std::string relative;
  if (!SafeGameName(Rest(text, HiddenCode::kGetFileExist), relative)) return "0";
  // Checks run in order: refused name, wildcard pattern, a path that resolves on disk, then a
  // case-insensitive search of the folder's listed game files.
  if (relative.find_first_of("*?") != std::string::npos) return AnyEntryMatches(relative) ? "1" : "0";
  if (!ResolveGameFilePath(relative).empty()) return "1";
  const std::vector<std::string> archived = ListGameFolderFiles(FolderPart(relative));
  const std::string name = NamePart(relative);
  for (const std::string& entry : archived)
    if (strcasecmp(entry.c_str(), name.c_str()) == 0) return "1";
  return "0";
}

std::string DirectoryExists(Game_EventInterpreter&, const std::string& text) {
  std::string name = Rest(text, HiddenCode::kGetDirectoryExist);
  // One trailing separator is dropped, so "Data/BGM/" is checked as "Data/BGM".
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  std::string relative;
  if (!SafeGameName(name, relative)) return "0";
  const std::string onDisk = ResolveGameFilePath(relative);
  std::error_code ec;
  // A resolved path decides by itself; an error from is_directory counts as not a folder.
  if (!onDisk.empty()) return std::filesystem::is_directory(onDisk, ec) ? "1" : "0";
  // A folder that only the archives hold.
  return ListGameFolderFiles(relative + "/").empty() ? "0" : "1";
}

std::string SoundTime(Game_EventInterpreter&, const std::string& text) {
  std::string relative;
  if (!SafeGameName(Rest(text, HiddenCode::kGetSoundTime), relative)) return "-1";
  const std::string onDisk = ResolveGameFilePath(relative);
  std::vector<uint8_t> bytes;
  // A file on disk is read with the size cap; otherwise it is read from the game's files, and the
  // size is checked after reading.
  const bool read = onDisk.empty() ? ReadGameFile(relative, bytes)
                                   : ReadRegularFile(onDisk, kMaxMeasuredSoundBytes, bytes);
  if (!read || bytes.empty() || bytes.size() > kMaxMeasuredSoundBytes) return "-1";
  // Loading, not playing, gives the length; a failed load or a negative length answers "-1".
  const int handle = DxLoadSound(bytes.data(), bytes.size());
  if (handle == -1) return "-1";
  const int64_t length = DxGetSoundLengthMs(handle);
  DxDeleteSound(handle);  // measured only: released before the answer
  return length < 0 ? std::string("-1") : std::to_string(length);
}

std::string MapEventIdFromName(Game_EventInterpreter&, const std::string& text) {
  // The whole rest is the name, so any characters after it are part of the key, which is looked up
  // exactly.
  const auto it = GameMap.eventIdByName.find(Rest(text, HiddenCode::kGetMapEventIdFromName));
  return it == GameMap.eventIdByName.end() ? std::string("-1") : std::to_string(it->second);
}

std::string MapEventNameFromId(Game_EventInterpreter&, const std::string& text) {
  const int index = GameMap.EventIndexById(NumberAfter(text, HiddenCode::kGetMapEventNameFromId));
  // A negative index from EventIndexById and one past the event list both answer "<<NotFound>>".
  if (index < 0 || static_cast<size_t>(index) >= GameMap.events.size()) return kNotFound;
  return GameMap.events[static_cast<size_t>(index)].data.name;
}

std::string CommonEventIdFromName(Game_EventInterpreter&, const std::string& text) {
  // The same exact match as for map events, against the common events' name index.
  const auto it = CommonEventNameIndex.find(Rest(text, HiddenCode::kGetCommonEventIdFromName));
  return it == CommonEventNameIndex.end() ? std::string("-1") : std::to_string(it->second);
}

std::string CommonEventNameFromId(Game_EventInterpreter&, const std::string& text) {
  const int32_t n = NumberAfter(text, HiddenCode::kGetCommonEventNameFromId);
  // Common events are looked up by position in the list, from 0.
  if (n < 0 || static_cast<size_t>(n) >= GameCommonEvents.Size()) return kNotFound;
  return GameCommonEvents[static_cast<size_t>(n)].name;
}

std::string FilenameFromPicture(Game_EventInterpreter&, const std::string& text) {
  const int32_t id = NumberAfter(text, HiddenCode::kGetFilenameFromPicture);
  // The index found is confirmed against the picture's own id before use; a text picture answers
  // its source text, others their source file name.
  const int32_t index = GamePictures.FindIndex(id);
  if (index < 0 || static_cast<size_t>(index) >= GamePictures.pictures.size()) return kNotFound;
  const Game_Picture& p = GamePictures.pictures[static_cast<size_t>(index)];
  if (p.id != id) return kNotFound;
  return p.isText ? p.text.SourceText : p.sourceName;
}

std::string TileFilename(Game_EventInterpreter&, const std::string& text) {
  const int32_t n = NumberAfter(text, HiddenCode::kGetTileFilename);
  // Numbers index the current map's tileset images from 0.
  if (n < 0 || n >= static_cast<int32_t>(GameMap.tileset.imageNames.size())) return kNotFound;
  return GameMap.tileset.imageNames[static_cast<size_t>(n)];
}

// The character's graphic files in ascending layer order, one a line; with layers, each
// line is "layer:file".
std::string LayerLines(const Game_Character& c, bool withLayer) {
  std::string out;
  // Lines are separated by "\n" with none at the end, so layers 0 and 1 holding a.png and b.png
  // give "0:a.png\n1:b.png" with layers, and no layers give an empty text.
  for (const auto& [layer, file] : c.layerGraphics) {
    if (!out.empty()) out += '\n';
    if (withLayer) out += std::to_string(layer) + ":";
    out += file;
  }
  return out;
}

std::string MapEvFilename(Game_EventInterpreter& self, const std::string& text) {
  // Code -1 answers "<<NotFound>>", codes -2 and below go to the interpreter's characters (an
  // empty text when none matches), and all others are map event ids.
  const int32_t code = NumberAfter(text, HiddenCode::kGetMapEvFilename);
  if (code == -1) return kNotFound;
  if (code <= -2) {
    const Game_Character* c = self.CharacterByCode(code);
    return c ? LayerLines(*c, false) : std::string();
  }
  const int index = GameMap.EventIndexById(code);
  if (index < 0 || static_cast<size_t>(index) >= GameMap.events.size()) return kNotFound;
  const Game_Event& e = GameMap.events[static_cast<size_t>(index)];
  // A tile graphic answers "<TILE>" and its number plus 32, added in 64 bits so the largest int32
  // cannot overflow: graphic 5 gives "<TILE>37".
  if (e.graphicNumber >= 0) return "<TILE>" + std::to_string(static_cast<int64_t>(e.graphicNumber) + 32);
  return LayerLines(e, false);
}

std::string MapEvFilenameWithLayer(Game_EventInterpreter& self, const std::string& text) {
  // Every code, event ids included, goes through CharacterByCode here, and no match answers
  // "<<NotFound>>" rather than the empty text MapEvFilename gives.
  const Game_Character* c = self.CharacterByCode(NumberAfter(text, HiddenCode::kGetMapEvFilenameWithLayer));
  return c ? LayerLines(*c, true) : std::string(kNotFound);
}

std::string Title(Game_EventInterpreter&, const std::string&) {
  // An unset title answers an empty text.
  return GameBasicSettings.GameTitle ? *GameBasicSettings.GameTitle : std::string();
}
std::string TitlePlus(Game_EventInterpreter&, const std::string&) {
  return GameBasicSettings.TitlePlus ? *GameBasicSettings.TitlePlus : std::string();
}

std::string IsNumberField(Game_EventInterpreter&, const std::string& text) {
  const size_t at = std::string(HiddenCodeLiteral(HiddenCode::kGetIsNumber)).size();
  // The letter right after the literal picks the database: "<<GET_ISNUMBER_UDB/TYPE=2/ITEM=5>>"
  // reads the user database, type 2, item 5.
  const char letter = at < text.size() ? text[at] : '\0';
  Database* db = letter == 'C' ? &VariableDatabase : letter == 'S' ? &SystemDatabase
               : letter == 'U' ? &UserDatabase : nullptr;
  if (db == nullptr) return "-1 <<Error>> Not DB type (CDB / SDB / UDB)";
  const size_t typeKey = text.find("/TYPE=");
  if (typeKey == std::string::npos) return "-1 <<Error>> Not found \"/TYPE=\"";
  const int32_t type = HiddenNumberAt(text, typeKey + 6);
  // A negative number overflows as one past the end does: nothing below 0 is read.
  if (type < 0 || type >= db->TypeCount())
    return "-1 <<Error>> Type Overflow: max=" + std::to_string(db->TypeCount() - 1);
  // ITEM is searched after the TYPE key, so its key must follow TYPE's.
  const size_t itemKey = text.find("/ITEM=", typeKey + 1);
  if (itemKey == std::string::npos) return "<<Error>> Not found \"/ITEM=\"";
  const int32_t item = HiddenNumberAt(text, itemKey + 6);
  const int fields = db->FieldCount(type);
  if (item < 0 || item >= fields) return "-1 <<Error>> Item Overflow: max=" + std::to_string(fields - 1);
  const IntList& codes = db->types[static_cast<size_t>(type)].fieldCodes;
  // A field past the stored field codes reads code 0 and is judged by IsIntFieldCode like any
  // other.
  const int code = static_cast<size_t>(item) < codes.size() ? codes[static_cast<size_t>(item)] : 0;
  return IsIntFieldCode(code) ? "1" : "0";
}

}  // namespace

// Registration order does not matter here; matching follows the literal table's order.
void RegisterInfoHiddenCodes() {
  RegisterHiddenCode(HiddenCode::kGetSoundTime, SoundTime);
  RegisterHiddenCode(HiddenCode::kGetFileExist, FileExists);
  RegisterHiddenCode(HiddenCode::kGetDirectoryExist, DirectoryExists);
  RegisterHiddenCode(HiddenCode::kGetMapEventIdFromName, MapEventIdFromName);
  RegisterHiddenCode(HiddenCode::kGetMapEventNameFromId, MapEventNameFromId);
  RegisterHiddenCode(HiddenCode::kGetCommonEventIdFromName, CommonEventIdFromName);
  RegisterHiddenCode(HiddenCode::kGetCommonEventNameFromId, CommonEventNameFromId);
  RegisterHiddenCode(HiddenCode::kGetFilenameFromPicture, FilenameFromPicture);
  RegisterHiddenCode(HiddenCode::kGetTileFilename, TileFilename);
  RegisterHiddenCode(HiddenCode::kGetMapEvFilename, MapEvFilename);
  RegisterHiddenCode(HiddenCode::kGetMapEvFilenameWithLayer, MapEvFilenameWithLayer);
  RegisterHiddenCode(HiddenCode::kGetIsNumber, IsNumberField);
  RegisterHiddenCode(HiddenCode::kGetTitle, Title);
  RegisterHiddenCode(HiddenCode::kGetTitlePlus, TitlePlus);
}
