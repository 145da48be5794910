// Database writes, data and type counts, added fields, initialisation and insertion.
#include <algorithm>

#include "foundation/error_report.h"
#include "gamedata/database.h"
#include "gamedata/database_internal.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"

using dbdetail::CountFields;
using dbdetail::Report;

namespace {

// The row a write may touch, or nullptr when a number lies outside the database.
DatabaseRow* RowForWrite(Database& db, int type, int data, int field, int* code) {
  // The row is returned, and *code set, only when type, data and field are all in range; otherwise
  // *code is left untouched.
  if (!db.HasType(type)) return nullptr;
  DatabaseType& t = db.types[type];
  if (data < 0 || data >= static_cast<int>(t.rows.size())) return nullptr;
  if (field < 0 || field >= static_cast<int>(t.fieldCodes.size())) return nullptr;
  *code = t.fieldCodes[field];
  return &t.rows[data];
}

// The value a write of one cell lands in: the row's list of the field's kind, at the
// field code's index. Null when the cell is outside the database or of the other kind.
template <typename T>
T* CellForWrite(Database& db, int type, int data, int field, bool (*isKind)(int),
                std::vector<T> DatabaseRow::*values) {
  int code = 0;
  DatabaseRow* row = RowForWrite(db, type, data, field, &code);
  if (!row || !isKind(code)) return nullptr;
  // code % 1000 is the index within the row's list of that kind; an index past the list gives
  // null, so a write never grows a row.
  const size_t k = static_cast<size_t>(code % 1000);
  std::vector<T>& list = row->*values;
  return k < list.size() ? &list[k] : nullptr;
}

}  // namespace

// For the variable database with no types the write is reported, flagged and returns true;
// otherwise false means an out-of-range cell or a text field.
bool Database::WriteInt(int type, int data, int field, int value) {
  if (kind == kVariableDatabaseKind && types.empty()) {
    // No variable database: reported and flagged; the write counts as done.
    ReportMissingVariableDatabase();
    DatabaseAccessErrorFlag = 1;
    return true;
  }
  int* cell = CellForWrite(*this, type, data, field, IsIntFieldCode, &DatabaseRow::ints);
  if (!cell) return false;
  *cell = value;
  return true;
}

// Follows the same rules as WriteInt, but only for text fields; the text is moved into its cell.
bool Database::WriteString(int type, int data, int field, std::string text) {
  if (kind == kVariableDatabaseKind && types.empty()) {
    // No variable database: reported and flagged; the write counts as done.
    ReportMissingVariableDatabase();
    DatabaseAccessErrorFlag = 1;
    return true;
  }
  std::string* cell =
      CellForWrite(*this, type, data, field, IsStringFieldCode, &DatabaseRow::strings);
  if (!cell) return false;
  *cell = std::move(text);
  return true;
}

// Only names that already exist can be set; the name list is never grown here.
bool Database::SetDataName(int type, int data, const std::string& name) {
  if (type < 0 || type >= static_cast<int>(typeInfos.size())) return false;
  StringList& names = typeInfos[type].dataNames;
  if (data < 0 || data >= static_cast<int>(names.size())) return false;
  names[data] = name;
  return true;
}

void Database::SetDataCount(int type, int count) {
  if (!HasType(type)) {
    if (types.empty()) {
      Report(MessageF(L"このDBにタイプ%dは存在しません。そもそもDB情報そのものが見つかりません！\r\n ※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません",
                      type));
    } else {
      Report(MessageF(L"このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい", type));
    }
    return;
  }
  // A negative count empties the type.
  if (count < 0) count = 0;
  DatabaseType& t = types[type];
  const int old = static_cast<int>(t.rows.size());
  t.rows.resize(static_cast<size_t>(count));
  // Data names follow the row count only when keepsTypeInfo is set.
  if (keepsTypeInfo && type < static_cast<int>(typeInfos.size())) {
    typeInfos[type].dataNames.resize(static_cast<size_t>(count));
  }
  int ni = 0, ns = 0;
  CountFields(t, &ni, &ns);
  // Every row, old or new, is fitted to the widths the codes imply; existing values are kept, and
  // missing ints are added as 0.
  for (DatabaseRow& row : t.rows) {
    row.ints.resize(static_cast<size_t>(ni), 0);
    row.strings.resize(static_cast<size_t>(ns));
  }
  const IntList* defaults =
      type < static_cast<int>(typeInfos.size()) ? &typeInfos[type].fieldDefaults : nullptr;
  const int fields = std::min<int>(ni + ns, static_cast<int>(t.fieldCodes.size()));
  // Only new rows get defaults: going from 2 rows to 5 fills rows 2, 3 and 4; defaults are indexed
  // by field position, not by code.
  for (int d = old; d < count; ++d) {
    for (int i = 0; i < fields; ++i) {
      if (!IsIntFieldCode(t.fieldCodes[i])) continue;
      const int value = (defaults && i < static_cast<int>(defaults->size())) ? (*defaults)[i] : 0;
      WriteInt(type, d, i, value);
    }
  }
}

void Database::SetTypeCount(int count) {
  if (count < 0) count = 0;
  // Shrinking, or an unchanged count, just cuts both lists.
  if (count <= TypeCount()) {
    types.resize(static_cast<size_t>(count));
    if (keepsTypeInfo) typeInfos.resize(static_cast<size_t>(count));
    return;
  }
  while (TypeCount() < count) {
    types.emplace_back();
    if (keepsTypeInfo) typeInfos.emplace_back();
    // Each added type gets one row; the info entry is added first, so SetDataCount finds it.
    SetDataCount(TypeCount() - 1, 1);
  }
}

bool Database::AppendFields(int type, const ByteList& kinds, int n, const IntList& defaults) {
  if (!HasType(type) || n < 0) return false;
  n = std::min(n, kDatabaseMaxFields);
  DatabaseType& t = types[type];
  // A copy of the old codes is kept, because t.fieldCodes is replaced below while rows still need
  // the old codes to find their values.
  const IntList oldCodes = t.fieldCodes;
  const int old = static_cast<int>(oldCodes.size());
  auto kindAt = [&](int i) { return i < static_cast<int>(kinds.size()) ? static_cast<int>(kinds[i]) : 0; };
  auto defaultAt = [&](int i) { return i < static_cast<int>(defaults.size()) ? defaults[i] : 0; };

  // New codes, numbered in field order by kind.
  IntList codes(static_cast<size_t>(n), 0);
  int ni = 0, ns = 0;
  for (int i = 0; i < n; ++i) {
    const int k = kindAt(i);
    // Kind 1 gives an int code and kind 2 a text code, each numbered within its kind: kinds
    // {1,2,1} give int base+0, text base+0 and int base+1. Any other kind keeps an old code of
    // neither kind, else 0.
    if (k == 1) codes[i] = kDatabaseIntFieldBase + ni++;
    else if (k == 2) codes[i] = kDatabaseStringFieldBase + ns++;
    else codes[i] = (i < old && !IsIntFieldCode(oldCodes[i]) && !IsStringFieldCode(oldCodes[i])) ? oldCodes[i] : 0;
  }

  // Each field keeps its value when it keeps its kind; a field that changed kind (the
  // game data changed since the save) or is new starts from its default. Values are
  // never read as the other kind.
  for (DatabaseRow& row : t.rows) {
    IntList ints(static_cast<size_t>(ni), 0);
    StringList strings(static_cast<size_t>(ns));
    for (int i = 0; i < n; ++i) {
      const int code = codes[i];
      const int oldCode = i < old ? oldCodes[i] : 0;
      if (IsIntFieldCode(code)) {
        const size_t src = static_cast<size_t>(oldCode % 1000);
        // An int keeps its value only if the old code at this position was also an int within the
        // row; otherwise it takes the default.
        if (IsIntFieldCode(oldCode) && src < row.ints.size()) ints[code % 1000] = row.ints[src];
        else ints[code % 1000] = defaultAt(i);
      } else if (IsStringFieldCode(code)) {
        const size_t src = static_cast<size_t>(oldCode % 1000);
        // A text is kept only from an old text field; otherwise it stays empty, since text fields
        // take no default.
        if (IsStringFieldCode(oldCode) && src < row.strings.size()) {
          strings[code % 1000] = std::move(row.strings[src]);
        }
      }
    }
    row.ints = std::move(ints);
    row.strings = std::move(strings);
  }
  t.fieldCodes = std::move(codes);

  // Info lists follow the new field count, and added defaults are 0.
  if (type < static_cast<int>(typeInfos.size())) {
    DatabaseTypeInfo& info = typeInfos[type];
    info.fieldNames.resize(static_cast<size_t>(n));
    info.fieldStringLists.resize(static_cast<size_t>(n));
    info.fieldIntLists.resize(static_cast<size_t>(n));
    info.fieldTexts.resize(static_cast<size_t>(n));
    info.fieldDefaults.resize(static_cast<size_t>(n), 0);
  }
  return true;
}

void Database::InitializeData(int type, int data) {
  // Always works on VariableDatabase, whatever object this call is made on.
  Database& db = VariableDatabase;
  if (type >= db.TypeCount()) {
    Report(MessageF(L"DB初期化:初期化しようとしたタイプ番号%dがありません", type));
    if (data < 0) Report(MessageF(L"DB初期化:初期化しようとしたデータ番号 %d はマイナスです", data));
    return;
  }
  if (type < 0) {
    if (data < 0) Report(MessageF(L"DB初期化:初期化しようとしたデータ番号 %d はマイナスです", data));
    return;
  }
  if (data < 0) {
    Report(MessageF(L"DB初期化:初期化しようとしたデータ番号 %d はマイナスです", data));
    return;
  }
  DatabaseType& t = db.types[type];
  // A data number past the rows is ignored without a report.
  if (data >= static_cast<int>(t.rows.size())) return;
  DatabaseRow& row = t.rows[data];
  // All values are cleared first; then only int fields that have a default are rewritten.
  std::fill(row.ints.begin(), row.ints.end(), 0);
  for (std::string& s : row.strings) s.clear();
  const IntList* defaults =
      type < static_cast<int>(db.typeInfos.size()) ? &db.typeInfos[type].fieldDefaults : nullptr;
  const int fields = std::min<int>(static_cast<int>(row.ints.size() + row.strings.size()),
                                   static_cast<int>(t.fieldCodes.size()));
  for (int i = 0; i < fields; ++i) {
    if (!IsIntFieldCode(t.fieldCodes[i])) continue;
    if (!defaults || i >= static_cast<int>(defaults->size())) continue;
    db.WriteInt(type, data, i, (*defaults)[i]);
  }
}

bool InsertVariableDatabaseData(int type, int position, int count) {
  Database& db = VariableDatabase;
  if (type < 0 || position < 0 || count < 0 || type >= db.TypeCount()) return false;
  // The type may never exceed 10000 rows: with 9990 rows, inserting 20 fails.
  if (static_cast<int64_t>(db.DataCount(type)) + count > 10000) return false;
  // A position past the end grows the type to it first: the grown type is held to the
  // same 10000 entries, so a position from a command never sizes the rows unbounded.
  if (static_cast<int64_t>(position) + count > 10000) return false;
  // Growing to position through SetDataCount gives those rows their defaults before the insert.
  if (db.DataCount(type) <= position) db.SetDataCount(type, position);
  DatabaseType& t = db.types[type];
  int ni = 0, ns = 0;
  CountFields(t, &ni, &ns);
  DatabaseRow fresh;
  fresh.ints.assign(static_cast<size_t>(ni), 0);
  fresh.strings.assign(static_cast<size_t>(ns), std::string());
  const IntList* defaults =
      type < static_cast<int>(db.typeInfos.size()) ? &db.typeInfos[type].fieldDefaults : nullptr;
  const int fields = std::min<int>(ni + ns, static_cast<int>(t.fieldCodes.size()));
  for (int i = 0; i < fields; ++i) {
    const int code = t.fieldCodes[i];
    // A code whose index falls outside the fresh row is skipped rather than written.
    if (!IsIntFieldCode(code) || static_cast<size_t>(code % 1000) >= fresh.ints.size()) continue;
    fresh.ints[code % 1000] = (defaults && i < static_cast<int>(defaults->size())) ? (*defaults)[i] : 0;
  }
  // Clamps pos to the rows that exist after the growth step.
  const size_t pos = std::min(static_cast<size_t>(position), t.rows.size());
  t.rows.insert(t.rows.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<size_t>(count), fresh);
  if (type < static_cast<int>(db.typeInfos.size())) {
    StringList& names = db.typeInfos[type].dataNames;
    // The names are grown to position first, so insertion at position is always in range.
    if (names.size() < static_cast<size_t>(position)) names.resize(static_cast<size_t>(position));
    names.insert(names.begin() + position, static_cast<size_t>(count), std::string());
  }
  return true;
}
