// Database CSV export and import, and sorting entries of the variable database.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <numeric>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_folder_walk.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/database.h"
#include "gamedata/database_internal.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"

namespace {

const std::string kDataNameToken = "<<!--DATANAME--!>>";
constexpr int kQuoteDoublingVersion = 339;

void AppendQuoted(std::string& out, const std::string& text, bool doubleQuotes) {
  out += '"';
  if (doubleQuotes) {
    for (char c : text) {
      out += c;
      if (c == '"') out += '"';
    }
  } else {
    out += text;
  }
  out += '"';
}

// Leading spaces, an optional sign, digits up to the first other character; values
// past the int range saturate.
int ParseCellInt(const std::string& cell) {
  size_t i = 0;
  while (i < cell.size() && (cell[i] == ' ' || cell[i] == '\t' || cell[i] == '\v' || cell[i] == '\f' ||
                             cell[i] == '\r' || cell[i] == '\n')) {
    ++i;
  }
  bool negative = false;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) negative = cell[i++] == '-';
  int64_t value = 0;
  for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) {
    value = value * 10 + (cell[i] - '0');
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// The file is replaced whole or not at all (a failed write keeps the old file), its missing
// folders made first, never through a link; a link on the way is reported.
bool WriteCsvFile(const std::string& name, const std::string& relative, const std::string& text) {
  const WalkOutcome outcome = WriteGameFolderFile(relative, text, FolderMaking::kMakeMissing);
  if (outcome == WalkOutcome::kLink) ReportOutsideGameFolder(name);
  return outcome == WalkOutcome::kDone;
}

}  // namespace

bool ParseDataNameCell(const std::string& cell, std::string& name) {
  if (cell.compare(0, kDataNameToken.size(), kDataNameToken) != 0) return false;
  name = cell.substr(kDataNameToken.size());
  return true;
}

void Database::BuildCsvText(std::string& text, int type, int first, int count, int gameDataVersion) {
  const bool doubleQuotes = gameDataVersion >= kQuoteDoublingVersion;
  text = "\xEF\xBB\xBF";
  if (!HasType(type)) {
    text += "\r\n";
    return;
  }
  const DatabaseType& t = types[type];
  const int fields = static_cast<int>(t.fieldCodes.size());
  const StringList* names = type < static_cast<int>(typeInfos.size()) ? &typeInfos[type].fieldNames : nullptr;
  static const std::string kNoName;
  for (int f = 0; f < fields; ++f) {
    // A field without a name in the type information gets an empty name.
    const std::string& name = (names && f < static_cast<int>(names->size())) ? (*names)[f] : kNoName;
    AppendQuoted(text, name, doubleQuotes);
    text += ',';
  }
  text += "\r\n";
  if (first < 0 || count <= 0) return;
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(first) + count, INT_MAX);
  for (int64_t d64 = first; d64 < end; ++d64) {
    const int d = static_cast<int>(d64);
    for (int f = 0; f < fields; ++f) {
      const int code = types[type].fieldCodes[f];
      if (IsIntFieldCode(code)) {
        text += std::to_string(ReadInt(type, d, f));
        text += ',';
      } else if (IsStringFieldCode(code)) {
        AppendQuoted(text, ReadString(type, d, f), doubleQuotes);
        text += ',';
      }
    }
    if (types[type].dataIdMode == 0) {
      text += kDataNameToken;
      text += DataName(type, d, 0);
      text += ',';
    }
    text += "\r\n";
  }
}

bool Database::ExportCsv(const std::string& path, int type, int first, int count, int gameDataVersion) {
  // The path comes from game data: it must stay inside the game folder before any
  // folder or file is made.
  std::string normal;
  if (!IsSafeRelativePath(path) || !NormalizeRelativePath(path, 0, normal) || normal.empty()) return false;
  std::string text;
  BuildCsvText(text, type, first, count, gameDataVersion);
  return WriteCsvFile(path, normal, text);
}

int Database::ImportCsv(const std::string& path, int type, int first, int maximum, bool store) {
  std::vector<uint8_t> bytes;
  // The path comes from game data: an absolute name or one that leaves the game folder
  // is refused like a missing file (the open routine would read an absolute name as
  // given). The open routine then serves the file from the folder or an archive.
  std::string normal;
  if (!NormalizeRelativePath(path, 0, normal) || normal.empty() || !ReadGameFile(normal, bytes, ReadKind::kTable)) {
    ReportError(true, GetMessageText(L"読み込みエラー"),
                MessageF(L"データファイル %s がありません", path.c_str()), FormatProcessingLocation(false));
    return 0;
  }
  // The text ends at its first zero byte.
  const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  const std::string text(bytes.begin(), zero);
  return ParseCsv(text, type, first, maximum, store);
}

int Database::ParseCsv(const std::string& input, int type, int first, int maximum, bool store) {
  const size_t textEnd = std::min(input.size(), input.find('\0'));
  size_t i = 0;
  bool utf8 = false;
  if (textEnd >= 3 && input.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    utf8 = true;
    i = 3;
  } else {
    utf8 = IsValidUtf8(input.substr(0, textEnd).c_str());
  }
  DataTextIsUtf8 = utf8 ? 1 : 0;
  auto toUtf8 = [&](const std::string& cell) {
    return utf8 ? cell : CodePageToUtf8(cell.c_str(), DataLocaleName());
  };

  std::vector<int> kinds;
  if (HasType(type)) {
    for (int code : types[type].fieldCodes) kinds.push_back(code / 1000);
  }

  int64_t data = first;
  int field = 0;
  int state = -1;
  std::string cell;
  const size_t lf = input.find('\n', i);
  if (lf != std::string::npos && lf < textEnd) {
    i = lf + 1;
    state = 0;
  } else {
    i = textEnd;
  }

  auto storeCell = [&]() {
    if (!store) {
      cell.clear();
      return;
    }
    std::string name;
    const int d = static_cast<int>(std::clamp<int64_t>(data, INT_MIN, INT_MAX));
    if (ParseDataNameCell(cell, name)) {
      SetDataName(type, d, toUtf8(name));
      cell.clear();
    }
    if (field < static_cast<int>(kinds.size())) {
      if (kinds[field] == 1) WriteInt(type, d, field, ParseCellInt(cell));
      else if (kinds[field] == 2) WriteString(type, d, field, toUtf8(cell));
    }
    cell.clear();
  };

  const int64_t stopAt = static_cast<int64_t>(first) + maximum;
  while (i < textEnd) {
    const unsigned char c = static_cast<unsigned char>(input[i]);
    if (c == 0x01 && i + 1 < textEnd && static_cast<unsigned char>(input[i + 1]) < 128) {
      // An encoded text code: L + 1 bytes kept as one unit, never past the end.
      const size_t unit = std::min<size_t>(static_cast<unsigned char>(input[i + 1]) + 1u, textEnd - i);
      if (state == 0 || state == 1 || state == 2) {
        if (store) cell.append(input, i, unit);
        state = state == 0 ? 2 : state;
      }
      i += unit;
      continue;
    }
    switch (c) {
      case '"':
        if (state == 0) {
          state = 1;
        } else if (state == 1) {
          if (i + 1 < textEnd && input[i + 1] == '"') {
            if (store) cell += '"';
            ++i;
          } else {
            storeCell();
            state = 3;
          }
        }
        break;
      case ',':
      case '\t':
        if (state == 1) {
          if (store) cell += ',';
        } else if (state == 0 || state == 2) {
          storeCell();
          ++field;
          state = 0;
        } else if (state == 3) {
          ++field;
          state = 0;
        }
        break;
      case '\n':
        if (state == 1) {
          if (store) cell += "\r\n";
          break;
        }
        if (state == 2) storeCell();
        if (state == 0 || state == 2 || state == 3) {
          cell.clear();
          ++data;
          if (data >= stopAt) return static_cast<int>(data - first);
          field = 0;
          state = 0;
        }
        break;
      case '\r':
        break;
      default:
        if (state == 1 || state == 2) {
          if (store) cell += static_cast<char>(c);
        } else if (state == 0) {
          if (store) cell += static_cast<char>(c);
          state = 2;
        }
        break;
    }
    ++i;
  }
  const bool emptyLastRow = state == 0 && field == 0;
  return static_cast<int>(std::clamp<int64_t>(data - first + 1 - (emptyLastRow ? 1 : 0), INT_MIN, INT_MAX));
}

void SortVariableDatabaseData(int order, int type, int first, int count, int field) {
  Database& db = VariableDatabase;
  if (!db.HasType(type)) {
    dbdetail::Report(MessageF(L"【%s】エラー：存在しないタイプ番号 %d を読みに行っています",
                              db.KindName().c_str(), type));
    return;
  }
  if (field < 0 || field >= db.FieldCount(type)) {
    ReportError(true, GetMessageText(L"エラー：存在しない項目番号を読みに行っています"),
                MessageF(L"【%s】タイプ %d データ番号%d 項目%d(Max%d種)", db.KindName().c_str(), type, count,
                         field, db.FieldCount(type)),
                FormatProcessingLocation(false));
    return;
  }
  if (first < 0 || count <= 0) return;
  const int64_t end64 = static_cast<int64_t>(first) + count;
  if (end64 > INT_MAX) return;
  const int end = static_cast<int>(end64);
  if (db.DataCount(type) < end) db.SetDataCount(type, end);
  if (order != 0 && order != 1) return;
  DatabaseType& t = db.types[type];
  const int code = t.fieldCodes[field];
  const size_t k = static_cast<size_t>(code % 1000);
  auto begin = t.rows.begin() + first;
  auto stop = t.rows.begin() + end;
  if (IsIntFieldCode(code)) {
    auto key = [k](const DatabaseRow& r) { return k < r.ints.size() ? r.ints[k] : 0; };
    if (order == 0) std::sort(begin, stop, [&](const DatabaseRow& a, const DatabaseRow& b) { return key(a) < key(b); });
    else std::sort(begin, stop, [&](const DatabaseRow& a, const DatabaseRow& b) { return key(b) < key(a); });
  } else if (IsStringFieldCode(code)) {
    static const std::string kEmpty;
    auto key = [k](const DatabaseRow& r) -> const std::string& { return k < r.strings.size() ? r.strings[k] : kEmpty; };
    if (order == 0) std::sort(begin, stop, [&](const DatabaseRow& a, const DatabaseRow& b) { return key(a) < key(b); });
    else std::sort(begin, stop, [&](const DatabaseRow& a, const DatabaseRow& b) { return key(b) < key(a); });
  }
}
