#include "interpreter/extended_files.h"

#include <cstdint>
#include <vector>

#include "display/frame_image.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_folder_walk.h"
#include "foundation/message_lookup.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "gamedata/processing_location.h"
#include "platform/dx.h"

namespace {

// The largest file a copy reads; anything larger stays uncopied.
constexpr uint64_t kMaxCopyBytes = uint64_t{1} << 30;

// The normalised name relative to the game folder; false (reported) when the path rules
// refuse it or it names the game folder itself.
bool GameRelativeName(const std::string& name, std::string& relative) {
  if (IsSafeRelativePath(name) && GamePathRelative(name, relative) && !relative.empty()) return true;
  ReportOutsideGameFolder(name);
  return false;
}

// Reports a name the walk refused: one that reaches outside through a link, or the game's
// own data as a destination. Other failures pass silently, as a failed write does.
void ReportRefused(const std::string& name, WalkOutcome outcome) {
  if (outcome == WalkOutcome::kOutside || outcome == WalkOutcome::kLink || outcome == WalkOutcome::kProtected)
    ReportOutsideGameFolder(name);
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::string s = suffix;
  if (text.size() < s.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = text[text.size() - s.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != s[i]) return false;
  }
  return true;
}

DxImageFormat FormatForName(const std::string& name) {
  if (EndsWithNoCase(name, ".png")) return DxImageFormat::kPng;
  if (EndsWithNoCase(name, ".jpg") || EndsWithNoCase(name, ".jpeg")) return DxImageFormat::kJpeg;
  return DxImageFormat::kBmp;
}

}  // namespace

void MakeGameFolder(const std::string& name) {
  std::string relative;
  if (!GameRelativeName(name, relative)) return;
  // One level: the parent must exist; an existing folder (any case) is left as it is.
  ReportRefused(name, MakeGameFolderEntry(relative));
  ClearFolderListingCache();
}

void SaveGameScreenImage(const std::string& name) {
  std::string relative;
  if (!GameRelativeName(name, relative)) return;
  std::vector<uint8_t> bytes;
  if (IsGameDataFile(relative)) return ReportRefused(name, WalkOutcome::kProtected);
  if (EncodeGameFrame(FormatForName(relative), &bytes) == 0)
    ReportRefused(name, WriteGameFolderFile(relative, bytes, FolderMaking::kExisting));
  ClearFolderListingCache();
}

void CopyGameFile(const std::string& operand) {
  const size_t split = operand.find(">>");
  if (split == std::string::npos) {
    ReportError(true, "[Copy Error] Not found \">>\"", FormatProcessingLocation(false), "");
    return;
  }
  const std::string sourceName = operand.substr(0, split);
  const std::string destinationName = operand.substr(split + 2);
  std::string source, destination;
  // Both names pass before anything is read or written.
  if (!GameRelativeName(sourceName, source) || !GameRelativeName(destinationName, destination)) return;
  if (IsGameDataFile(destination)) return ReportRefused(destinationName, WalkOutcome::kProtected);
  // Only a real file in the game folder is copied, never one out of the archives; the
  // destination is replaced in one step, so a source that cannot be read leaves it whole.
  std::vector<uint8_t> bytes;
  const WalkOutcome read = ReadGameFolderFile(source, kMaxCopyBytes, bytes);
  if (read != WalkOutcome::kDone) return ReportRefused(sourceName, read);
  ReportRefused(destinationName, WriteGameFolderFile(destination, bytes, FolderMaking::kExisting));
  ClearFolderListingCache();
}
