// The string command's file operations: read a text file (or perform a hidden code), write
// the target's text to a file, list a folder, read a file as Base64. Every name is taken
// relative to the game folder; reads pass the game-folder rule, writes and listings the
// stricter rule for names the game creates, and a refused name touches nothing.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_folder_walk.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/string_command.h"
#include "interpreter/string_read_wait.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

namespace {

constexpr int kFileWorkCommands = 50;
constexpr int kExpandHereFromVersion = 340;
constexpr int32_t kWriteByteOrderMark = 1;
const std::string kByteOrderMark = "\xEF\xBB\xBF";
const std::string kNoFile = "<NoFile>";
const std::string kListError = "<<ERROR>>";
const wchar_t* const kOutsideTestOnly = L"[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。";

void Report(const wchar_t* message, const std::string& detail) {
  ReportError(true, GetMessageText(message), detail, FormatProcessingLocation(false));
}

std::string ExpandForEvent(Game_EventInterpreter& in, std::string text) {
  return ExpandTextCodes(std::move(text), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
}

bool StartsWithMark(const std::string& text) { return text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0; }

// A read name: relative to the game folder and inside it. Refused names are reported in
// test play.
bool ReadableName(const std::string& name, std::string& relative) {
  if (!IsAbsoluteName(name) && GamePathRelative(name, relative)) return true;
  if (TestPlayFlag) Report(kOutsideTestOnly, OutsideGameFolderText());
  return false;
}

enum class ReadOutcome { kRead, kMissing, kTooLarge, kRefused };

// The whole file: from the game folder when it is there, else from the archives. A name
// that reaches outside the game folder through a link is refused (reported).
ReadOutcome ReadWholeFile(const std::string& name, const std::string& relative, std::vector<uint8_t>& bytes) {
  switch (ReadGameFolderFile(relative, kMaxStringFileBytes, bytes)) {
    case WalkOutcome::kDone: return ReadOutcome::kRead;
    case WalkOutcome::kTooLarge: return ReadOutcome::kTooLarge;
    case WalkOutcome::kOutside:
    case WalkOutcome::kLink: ReportOutsideGameFolder(name); return ReadOutcome::kRefused;
    case WalkOutcome::kMissing: break;
    default: return ReadOutcome::kMissing;
  }
  if (!ReadGameFile(relative, bytes)) return ReadOutcome::kMissing;
  return bytes.size() > kMaxStringFileBytes ? ReadOutcome::kTooLarge : ReadOutcome::kRead;
}

void ReportTooLarge(const std::string& name) {
  Report(L"【文字列操作】ファイルが大きすぎるため読み込めません。", name);
}

// The file the operand names (codes decoded, path rules applied), read whole. An answer
// ends the operation there: the refusal, the missing file's text or the too-large report.
std::optional<StringOpEnd> ReadOperandFile(std::string& s, std::vector<uint8_t>& bytes) {
  s = DecodeTextCodes(std::move(s));
  std::string relative;
  if (!ReadableName(s, relative)) return StringOpEnd::kNoStore;
  switch (ReadWholeFile(s, relative, bytes)) {
    case ReadOutcome::kMissing: s = kNoFile; return StringOpEnd::kStore;
    case ReadOutcome::kTooLarge: ReportTooLarge(s); return StringOpEnd::kNoStore;
    case ReadOutcome::kRefused: return StringOpEnd::kNoStore;
    case ReadOutcome::kRead: break;
  }
  return std::nullopt;
}

StringOpEnd ReadTextFile(StringCommand& c) {
  std::string& s = c.operand;
  if (s.size() >= 2 && s.compare(0, 2, "<<") == 0) {
    c.in.EvaluateSpecialStringCode(s);
    return StringOpEnd::kStore;
  }
  std::vector<uint8_t> bytes;
  if (const std::optional<StringOpEnd> end = ReadOperandFile(s, bytes)) return *end;
  StringReadForm form;
  form.encoding = c.in.Arg(4);
  form.gameTextUtf8 = DataTextIsUtf8 != 0;
  form.localeName = DataLocaleName();
  if (bytes.size() >= kStringReadWaitBytes) {
    WaitForStringRead(c.in, std::move(bytes), std::move(form));
    return StringOpEnd::kWait;
  }
  s = PrepareStringReadText(bytes, form);
  if (GameDataVersion >= kExpandHereFromVersion) s = ExpandForEvent(c.in, std::move(s));
  return StringOpEnd::kStore;
}

// A drive ("C:"), a network name ("\\\\x") or two parent steps at the start.
bool LooksOutsideTheGame(const std::string& s) {
  const auto separator = [](char ch) { return ch == '/' || ch == '\\'; };
  if (s.size() >= 3 && (s[1] == ':' || s[2] == ':' || (s[0] == '\\' && s[1] == '\\'))) return true;
  return s.size() >= 6 && s.compare(0, 2, "..") == 0 && separator(s[2]) && s.compare(3, 2, "..") == 0 &&
         separator(s[5]);
}

// Every line feed not already after a carriage return becomes CR LF, so that a text read
// back and written again keeps its line ends (see docs/departures.md).
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

StringOpEnd WriteTextFile(StringCommand& c) {
  const std::string& s = c.operand;
  if (s.empty()) {
    if (TestPlayFlag) Report(L"[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。", "");
    return StringOpEnd::kNoStore;
  }
  if (LooksOutsideTheGame(s)) {
    if (TestPlayFlag) Report(kOutsideTestOnly, OutsideGameFolderText());
    return StringOpEnd::kNoStore;
  }
  // The name is reported as the game wrote it, its backslashes decoded.
  const std::string path = DecodeTextCodes(s);
  std::string normal;
  if (!IsSafeRelativePath(path) || !NormalizeRelativePath(path, 0, normal) || normal.empty()) {
    ReportOutsideGameFolder(path);
    return StringOpEnd::kNoStore;
  }
  const auto intoGameData = [&] {
    Report(L"【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。", path);
  };
  if (IsGameDataFile(path)) {
    intoGameData();
    return StringOpEnd::kNoStore;
  }
  std::string text = DecodeTextCodes(c.target);
  if (DataTextIsUtf8 == 0) text = Utf8ToCodePage(text.c_str(), DataLocaleName());
  if (c.in.Arg(4) == kWriteByteOrderMark && !StartsWithMark(text)) text.insert(0, kByteOrderMark);
  switch (WriteGameFolderFile(normal, WithCrLf(text), FolderMaking::kMakeMissing)) {
    case WalkOutcome::kDone: break;
    case WalkOutcome::kOutside:
    case WalkOutcome::kLink: ReportOutsideGameFolder(path); break;
    case WalkOutcome::kProtected: intoGameData(); break;
    default:
      ReportError(true, GetMessageText(L"【テキスト出力】 ファイルを出力できませんでした。"),
                  GetMessageText(L"フォルダが存在しないか、アクセス制限されている可能性があります"), path);
  }
  ClearFolderListingCache();
  return StringOpEnd::kNoStore;
}

StringOpEnd ListFolder(StringCommand& c) {
  std::string& s = c.operand;
  s = DecodeTextCodes(std::move(s));
  std::string normal;
  if (!s.empty() && (!IsSafeRelativePath(s) || !NormalizeRelativePath(s, 0, normal))) {
    if (TestPlayFlag) Report(kOutsideTestOnly, s);
    s = kListError;
  } else {
    std::vector<std::string> names;
    switch (ListGameFolderEntries(normal, names)) {
      case WalkOutcome::kDone:
        std::sort(names.begin(), names.end());
        s.clear();
        for (const std::string& name : names) {
          if (!s.empty()) s.push_back('\n');
          s += name;
        }
        break;
      case WalkOutcome::kOutside:
      case WalkOutcome::kLink:
        ReportOutsideGameFolder(s);
        s = kListError;
        break;
      default:
        if (!s.empty() && TestPlayFlag)
          Report(L"[文字列操作]ﾃｽﾄ専用ｴﾗｰ:指定されたフォルダが存在しないか、暗号化データ内のファイルリストは読み込めません。",
                 s);
        s = kListError;
    }
  }
  if (GameDataVersion >= kExpandHereFromVersion) s = ExpandForEvent(c.in, std::move(s));
  return StringOpEnd::kStore;
}

StringOpEnd ReadFileBase64(StringCommand& c) {
  std::string& s = c.operand;
  std::vector<uint8_t> bytes;
  if (const std::optional<StringOpEnd> end = ReadOperandFile(s, bytes)) return *end;
  s = Base64Encode(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
  return StringOpEnd::kStore;
}

}  // namespace

StringOpEnd RunStringFileOperation(StringCommand& c, StringOp op) {
  switch (op) {
    case StringOp::kReadFile: CommandsThisFrame += kFileWorkCommands; return ReadTextFile(c);
    case StringOp::kWriteFile: CommandsThisFrame += kFileWorkCommands; return WriteTextFile(c);
    case StringOp::kListFolder: return ListFolder(c);
    case StringOp::kReadFileBase64: CommandsThisFrame += kFileWorkCommands; return ReadFileBase64(c);
    default: return StringOpEnd::kStore;
  }
}
