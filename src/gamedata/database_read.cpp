// Database records: the globals, reading cells and finding names.
#include "gamedata/data_file.h"
#include "foundation/game_state_reset.h"
#include "gamedata/database.h"
#include "gamedata/database_internal.h"

#include "foundation/error_report.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"

Database UserDatabase;
Database VariableDatabase;
Database SystemDatabase;
// Set to 1 by the access-error reports below, and back to 0 by the reset.
int DatabaseAccessErrorFlag = 0;
int ProjectFormatNumber = 193;
int ProjectScrambleMode = 0;
uint8_t VariableProjectSeed = 0;
int VariableProjectTextIsUtf8 = 1;
bool DatabaseFatalShutdownRequested = false;


namespace dbdetail {

std::string Msg(const wchar_t* key) { return GetMessageText(key); }

void Report(const std::string& message) {
  ReportError(true, message, FormatProcessingLocation(false), "");
}

// A field code that is neither an integer nor a string code is in neither count.
int CountFields(const DatabaseType& t, int* ints, int* strings) {
  int ni = 0, ns = 0;
  for (int code : t.fieldCodes) {
    if (IsIntFieldCode(code)) ++ni;
    else if (IsStringFieldCode(code)) ++ns;
  }
  if (ints) *ints = ni;
  if (strings) *strings = ns;
  return ni + ns;
}

}  // namespace dbdetail

using dbdetail::Msg;
using dbdetail::Report;

// Any kind outside 0 to 2 gets a fixed English label instead of a message-table text.
std::string Database::KindName() const {
  switch (kind) {
    case 0: return Msg(L"ユーザDB");
    case 1: return Msg(L"可変DB");
    case 2: return Msg(L"システムDB");
    default: return "Error DB";
  }
}

void Database::ReportMissingVariableDatabase() const {
  ReportError(true, Msg(L"【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！"),
              Msg(L"※Tips:「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません"),
              FormatProcessingLocation(false));
}

// A missing type answers -1, which sets it apart from a type with no rows (0); FieldCount answers
// 0 instead.
int Database::DataCount(int type) const {
  if (!HasType(type)) return -1;
  return static_cast<int>(types[type].rows.size());
}

int Database::FieldCount(int type) const {
  if (!HasType(type)) return 0;
  return static_cast<int>(types[type].fieldCodes.size());
}

// Answers nullptr when the type, data or field is out of range, when the field is not an integer
// field or when the row's ints are too short. The pointer points into the row and is only good
// until the rows or ints are resized.
int* Database::IntCell(int type, int data, int field) {
  if (!HasType(type)) return nullptr;
  DatabaseType& t = types[type];
  if (data < 0 || data >= static_cast<int>(t.rows.size())) return nullptr;
  if (field < 0 || field >= static_cast<int>(t.fieldCodes.size())) return nullptr;
  const int code = t.fieldCodes[field];
  if (!IsIntFieldCode(code)) return nullptr;
  DatabaseRow& row = t.rows[data];
  // The code's last three digits pick the slot: a field with code 1003 is ints[3].
  const size_t k = static_cast<size_t>(code % 1000);
  if (k >= row.ints.size()) return nullptr;
  return &row.ints[k];
}

namespace {

// Each of these reports also sets DatabaseAccessErrorFlag.
void ReportBadType(const Database& db, int type) {
  Report(MessageF(L"【%s】エラー：存在しないタイプ番号 %d を読みに行っています",
                           db.KindName().c_str(), type));
  DatabaseAccessErrorFlag = 1;
}

void ReportBadData(const Database& db, int type, int data) {
  Report(MessageF(L"【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています",
                           db.KindName().c_str(), type, data));
  DatabaseAccessErrorFlag = 1;
}

void ReportBadField(const Database& db, int type, int data, int field) {
  ReportError(true, Msg(L"エラー：存在しない項目番号を読みに行っています"),
              MessageF(L"【%s】タイプ %d データ番号%d 項目%d(Max%d種)",
                                db.KindName().c_str(), type, data, field, db.FieldCount(type)),
              FormatProcessingLocation(false));
  DatabaseAccessErrorFlag = 1;
}

// Falls back to 0 when the type has no info record or the field has no default.
int FieldDefault(const Database& db, int type, int field) {
  if (type < 0 || type >= static_cast<int>(db.typeInfos.size())) return 0;
  const IntList& d = db.typeInfos[type].fieldDefaults;
  if (field < 0 || field >= static_cast<int>(d.size())) return 0;
  return d[field];
}

}  // namespace

// Every error answers 0. A data number past the rows, with a valid field, reads as the field's
// default; the variable database does this silently, the other two report it. A string field
// answers 0 with no report.
int Database::ReadInt(int type, int data, int field) {
  // An empty variable database is taken to be missing from the loaded save, and it gets its own
  // report.
  if (kind == kVariableDatabaseKind && types.empty()) {
    ReportMissingVariableDatabase();
    DatabaseAccessErrorFlag = 1;
    return 0;
  }
  if (!HasType(type)) {
    ReportBadType(*this, type);
    return 0;
  }
  const DatabaseType& t = types[type];
  const bool fieldOk = field >= 0 && field < static_cast<int>(t.fieldCodes.size());
  if (data < 0 || data >= static_cast<int>(t.rows.size())) {
    // The field is checked before the data number, so a row and a field that are both out of range
    // get only the field report.
    if (!fieldOk) {
      ReportBadField(*this, type, data, field);
      return 0;
    }
    if (kind != kVariableDatabaseKind) ReportBadData(*this, type, data);
    return FieldDefault(*this, type, field);
  }
  if (!fieldOk) {
    ReportBadField(*this, type, data, field);
    return 0;
  }
  const int code = t.fieldCodes[field];
  if (!IsIntFieldCode(code)) return 0;
  const DatabaseRow& row = t.rows[data];
  const size_t k = static_cast<size_t>(code % 1000);
  // A row whose ints are shorter than the code's slot reads as 0 with no report.
  return k < row.ints.size() ? row.ints[k] : 0;
}

// Every error answers the fixed "<<ERROR>>" text. When copyTarget is given it also receives the
// value, except when it is the stored cell itself.
std::string Database::ReadString(int type, int data, int field, std::string* copyTarget) {
  static const std::string kError = "<<ERROR>>";
  if (kind == kVariableDatabaseKind && types.empty()) {
    ReportMissingVariableDatabase();
    DatabaseAccessErrorFlag = 1;
    return kError;
  }
  if (!HasType(type)) {
    ReportBadType(*this, type);
    return kError;
  }
  const DatabaseType& t = types[type];
  const bool fieldOk = field >= 0 && field < static_cast<int>(t.fieldCodes.size());
  if (data < 0 || data >= static_cast<int>(t.rows.size())) {
    if (!fieldOk) {
      ReportBadField(*this, type, data, field);
      return kError;
    }
    // In the variable database a row past the end reads as an empty string for a string field,
    // with no report.
    if (kind == kVariableDatabaseKind) {
      return IsStringFieldCode(t.fieldCodes[field]) ? std::string() : kError;
    }
    ReportBadData(*this, type, data);
    return kError;
  }
  if (!fieldOk) {
    ReportBadField(*this, type, data, field);
    return kError;
  }
  const int code = t.fieldCodes[field];
  if (!IsStringFieldCode(code)) return kError;
  const DatabaseRow& row = t.rows[data];
  const size_t k = static_cast<size_t>(code % 1000);
  if (k >= row.strings.size()) return kError;
  const std::string& value = row.strings[k];
  if (copyTarget && copyTarget != &value) *copyTarget = value;
  return value;
}

// Names come from typeInfos rather than types, so a type with no info record reads as the
// message-table placeholder.
std::string Database::TypeName(int type) const {
  if (type < 0 || type >= static_cast<int>(typeInfos.size())) return Msg(L"×NoData");
  return typeInfos[type].typeName;
}

std::string Database::FieldName(int type, int field) const {
  if (type < 0 || field < 0 || type >= static_cast<int>(typeInfos.size())) return Msg(L"×NoData");
  const StringList& names = typeInfos[type].fieldNames;
  if (field >= static_cast<int>(names.size())) return Msg(L"×NoData");
  return names[field];
}

// Looks only in the database's own index, which BuildDatabaseNameIndex fills.
int Database::TypeNumberByName(const std::string& name) const {
  auto it = typeNameIndex.find(name);
  return it == typeNameIndex.end() ? -1 : it->second;
}

namespace {

// The database a linked mode points at, or nullptr (range not linked or link not set).
const Database* LinkedDatabase(const Database& db, int x) {
  if (!db.linked) return nullptr;
  if (x >= 10000 && x <= 19999) return &DatabaseBySlot(kSystemNameSlot);
  if (x >= 20000 && x <= 29999) return &DatabaseBySlot(kUserNameSlot);
  if (x >= 30000 && x <= 39999) return &DatabaseBySlot(kVariableNameSlot);
  return nullptr;
}

// The nearest earlier type whose mode is not 2, or -1.
int EarlierNameSource(const Database& db, int type) {
  for (int s = type - 1; s >= 0; --s) {
    if (s >= db.TypeCount()) continue;
    if (db.types[s].dataIdMode != 2) return s;
  }
  return -1;
}

}  // namespace

// The type's mode picks the name's source. Mode 0 uses its own data names, mode 1 the row's first
// string cell and mode 2 the nearest earlier type not in mode 2. Modes 100000 to 199999 use the
// same-named type in the database chosen by m % 100000, and modes 10000 to 39999 use type m %
// 10000 in the database chosen by m. For example, 20005 reads type 5 of the user database. Each
// hop adds one to depth, and a depth over 50 gives a loop placeholder.
std::string Database::DataName(int type, int data, int depth) const {
  if (depth > 50) return Msg(L"×LoopError");
  // The data number is checked against dataNames even in modes that read elsewhere, so a name
  // exists only for rows the info record covers.
  if (!TypeUsable(type) || data < 0 ||
      data >= static_cast<int>(typeInfos[type].dataNames.size())) {
    return Msg(L"×NoData");
  }
  const int m = types[type].dataIdMode;
  if (m == 0) return typeInfos[type].dataNames[data];
  if (m == 1) {
    const DatabaseRowList& rows = types[type].rows;
    // In mode 1, a row past the rows or without string cells has an empty name.
    if (data >= static_cast<int>(rows.size()) || rows[data].strings.empty()) return {};
    return rows[data].strings[0];
  }
  if (m == 2) {
    const int source = EarlierNameSource(*this, type);
    if (source < 0 || source >= static_cast<int>(typeInfos.size()) ||
        data >= static_cast<int>(typeInfos[source].dataNames.size())) {
      return Msg(L"×NoData");
    }
    return DataName(source, data, depth + 1);
  }
  if (m >= 100000 && m <= 199999) {
    const Database* linked = LinkedDatabase(*this, m % 100000);
    // An unset link or a mode outside the linked ranges gives an empty name, not the placeholder.
    if (!linked) return {};
    const int t = linked->TypeNumberByName(types[type].name);
    if (t == -1 || !linked->TypeUsable(t) ||
        data >= static_cast<int>(linked->typeInfos[t].dataNames.size()) ||
        linked->types[t].dataIdMode == m) {
      return Msg(L"×NoData");
    }
    return linked->DataName(t, data, depth + 1);
  }
  if (m >= 10000 && m <= 39999) {
    const Database* linked = LinkedDatabase(*this, m);
    if (!linked) return {};
    const int t = m % 10000;
    if (!linked->TypeUsable(t) || data >= static_cast<int>(linked->typeInfos[t].dataNames.size()) ||
        linked->types[t].dataIdMode == m) {
      return Msg(L"×NoData");
    }
    return linked->DataName(t, data, depth + 1);
  }
  // Any other mode, such as 3 or 5000, names nothing.
  return {};
}

// Follows the same chain as DataName and answers the final mode, 0 or 1. It answers -1 past depth
// 50, for an unusable type, for a broken or unset link and for an unknown mode.
int Database::ResolveNameSource(int type, int depth) const {
  if (depth > 50 || !TypeUsable(type)) return -1;
  const int m = types[type].dataIdMode;
  if (m == 0) return 0;
  if (m == 1) return 1;
  if (m == 2) {
    const int source = EarlierNameSource(*this, type);
    if (source < 0) return -1;
    return ResolveNameSource(source, depth + 1);
  }
  if (m >= 100000 && m <= 199999) {
    const Database* linked = LinkedDatabase(*this, m % 100000);
    if (!linked) return -1;
    const int t = linked->TypeNumberByName(types[type].name);
    if (t == -1 || !linked->TypeUsable(t) || linked->types[t].dataIdMode == m) return -1;
    return linked->ResolveNameSource(t, depth + 1);
  }
  if (m >= 10000 && m <= 39999) {
    const Database* linked = LinkedDatabase(*this, m);
    if (!linked) return -1;
    const int t = m % 10000;
    if (!linked->TypeUsable(t) || linked->types[t].dataIdMode == m) return -1;
    return linked->ResolveNameSource(t, depth + 1);
  }
  return -1;
}

namespace {
// Puts the globals back to the values they are defined with above.
const GameStateRegistrar kDatabasesReset{"databases", [] {
  UserDatabase = Database();
  VariableDatabase = Database();
  SystemDatabase = Database();
  DatabaseAccessErrorFlag = 0;
  ProjectFormatNumber = 193;
  ProjectScrambleMode = 0;
  VariableProjectSeed = 0;
  VariableProjectTextIsUtf8 = 1;
  DatabaseFatalShutdownRequested = false;
}, game_state::Scope::kGameData};
}  // namespace
