#include "text/icon_list.h"

#include <algorithm>
#include <optional>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/string_helpers.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "text/glyph_cache.h"

IconListStore IconList;
std::string IconFolderPath = "Icon/";
int IconWarningPending = 1;

namespace {

constexpr size_t kIconCount = 10000;
constexpr uint64_t kMaxListBytes = 4 << 20;

struct Entry {
  std::string path;  // relative to the data folder
  int number;
};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Digits from `from`, as far as they go, at most `limit` of them; -1 when there is none.
int Digits(const std::string& s, size_t from, size_t limit) {
  int v = -1;
  for (size_t i = from; i < s.size() && i < from + limit && Digit(s[i]); ++i) v = (v < 0 ? 0 : v * 10) + (s[i] - '0');
  return v;
}

// "icon" + 3 or 4 characters + ".png", without regard to case.
bool MatchesPattern(const std::string& name, size_t middle) {
  if (name.size() != 4 + middle + 4) return false;
  const std::string lower = ToLowerAscii(name);
  return lower.compare(0, 4, "icon") == 0 && lower.compare(4 + middle, 4, ".png") == 0;
}

void Add(std::vector<Entry>& out, const std::string& folder, const std::string& file, int number) {
  out.push_back({folder + file, number});
}

// Shown whatever the scene (the icons are read at start-up too). The scene stays what it was
// before the report: an end the box's wait asks for (the window closed meanwhile) is let go.
void ReportFourDigitName(const std::string& path, int number) {
  const std::optional<int> asked = SceneRequests.sceneAsked;
  char suggested[32];
  std::snprintf(suggested, sizeof suggested, " icon%03d.png ", number);
  ReportErrorInAnyScene(true,
                        MessageF(L"[ﾃｽﾄﾌﾟﾚｲ時専用エラー]「%s」は\\i[?]で呼び出すアイコンファイルとして使用できません！\n      3桁の番号のアイコンは「%s」というファイル名にしてください。\n\n     (このメッセージは起動ごとに1度だけ表示されます)",
                                 path.c_str(), suggested),
                        "", "");
  SceneRequests.sceneAsked = asked;
}

}  // namespace

int IconNumberOfFileName(const std::string& fileName, bool* fourDigitsBelow1000) {
  if (fourDigitsBelow1000) *fourDigitsBelow1000 = false;
  if (MatchesPattern(fileName, 3)) return Digits(fileName, 4, 3);
  if (MatchesPattern(fileName, 4)) {
    const int n = Digits(fileName, 4, 4);
    if (n >= 1000) return n;
    const bool allDigits = std::all_of(fileName.begin() + 4, fileName.begin() + 8, Digit);
    if (fourDigitsBelow1000 && allDigits) *fourDigitsBelow1000 = true;
  }
  return -1;
}

void LoadIconList() {
  ClearGlyphCache();
  for (int32_t h : IconList.IconHandles)
    if (h > 0) DxCloseHandle(h);
  IconList.IconHandles.clear();
  IconList.IconWidths.assign(kIconCount, 0);
  IconList.IconHeights.assign(kIconCount, 0);

  std::string folder = IconFolderPath;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  std::vector<Entry> entries;
  std::vector<uint8_t> list;
  if (ReadGameFile(DataFolderPath + folder + "EncodedIconList.xxxxx", list, ReadKind::kTable) && list.size() <= kMaxListBytes) {
    std::string text(list.begin(), std::find(list.begin(), list.end(), uint8_t{0}));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      const int number = Digits(line, 4, 4);  // a line without digits there carries no number
      if (number >= 0) Add(entries, folder, line, number);
    }
  } else {
    // The folder's files, three-digit names first.
    // The folder's files and the archived ones: a packed game's icons are found too.
    const std::vector<std::string> names = ListGameFolderFiles(DataFolderPath + IconFolderPath);
    for (const std::string& name : names)
      if (MatchesPattern(name, 3)) {
        const int n = Digits(name, 4, 3);
        if (n >= 0) Add(entries, folder, name, n);
      }
    for (const std::string& name : names) {
      if (!MatchesPattern(name, 4)) continue;
      bool below = false;
      const int n = IconNumberOfFileName(name, &below);
      if (n >= 1000) {
        Add(entries, folder, name, n);
      } else if (below && TestPlayFlag && IconWarningPending == 1) {
        ReportFourDigitName(folder + name, Digits(name, 4, 4));
        IconWarningPending = 0;
      }
    }
  }
  for (const Entry& e : entries) {
    if (e.number < 0 || size_t(e.number) >= kIconCount) continue;
    std::vector<int> cells;
    const int handle = LoadDivGraphic(1, 1, &cells, false, e.path);
    if (handle == -1 || handle == 0) continue;
    if (IconList.IconHandles.size() < size_t(e.number) + 1) IconList.IconHandles.resize(size_t(e.number) + 1, 0);
    // A number given twice: the image it replaces is closed.
    int32_t& slot = IconList.IconHandles[size_t(e.number)];
    if (slot > 0 && slot != handle) DxCloseHandle(slot);
    slot = handle;
    int w = 0, h = 0;
    DxGetImageSize(handle, &w, &h);
    IconList.IconWidths[size_t(e.number)] = w;
    IconList.IconHeights[size_t(e.number)] = h;
  }
}
