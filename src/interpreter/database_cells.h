// What the database command (250), its speed-up forms, the CSV and rows commands (251,
// 252) and the XY-array commands share: the eight cell operators, the reports with their
// database suffix, the bounds of a cell address, the resolution of a type, data and field
// given by number or by name, and the two forms of the database command itself.
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/records.h"

class Database;
struct Game_EventInterpreter;

// A cell address: type 0 to 99, data 0 to 9999, field 0 to 99. Beyond them a cell code
// would run into the next entry, type or database, so no command forms one.
constexpr int64_t kDatabaseTypeLimit = 100;
constexpr int64_t kDatabaseDataLimit = 10000;
constexpr int64_t kDatabaseFieldLimit = 100;
inline bool DatabaseAddressInBounds(int64_t type, int64_t data, int64_t field) {
  return type >= 0 && type < kDatabaseTypeLimit && data >= 0 && data < kDatabaseDataLimit && field >= 0 &&
         field < kDatabaseFieldLimit;
}
// The cell code of (type, data, field) in the database of the selector (0 variable,
// 1 system, 2 user); the address must be in bounds.
int32_t DatabaseCellCode(int selector, int32_t type, int32_t data, int32_t field);

// The eight operators of the database command on 32-bit integers: sums, differences and
// products wrap; division by 0 keeps the value, the remainder by 0 is 0; 8 to 15 keep it.
int32_t DatabaseOperator(int op, int32_t current, int32_t value);

// The database's name in reports by selector (3 the XY arrays; others, kNoDatabase
// among them, empty).
constexpr int kNoDatabase = -1;
std::string DatabaseAreaName(int selector);
// " > " + the database's name + " [ タイプ:a　データ:b　項目:c ]".
std::string DatabaseReportSuffix(int selector, int32_t a, int32_t b, int32_t c);
// A report with the suffix; the processing location is the detail.
void ReportRange(const std::string& message, int selector, int32_t a, int32_t b, int32_t c);
void ReportNegativeData(int32_t data, int selector, int32_t a, int32_t b, int32_t c);
// A number beyond the cell bounds (type 100, data 10000, field 100 or more).
void ReportBeyondBounds(int selector, int64_t a, int64_t b, int64_t c);

// The integer field's slot in a row, or -1 when the type lacks it now.
int IntFieldSlot(const Database& db, int32_t type, int32_t field);
// The field's default value in the type's definition (0 where it gives none).
int32_t FieldDefault(const Database& db, int32_t type, int32_t field);

// ---- Type, data and field by number or by name ---------------------------------------------

struct DatabaseAddress {
  int32_t type = 0;
  int32_t data = 0;
  int32_t field = 0;
  bool typeNamed = false;
  bool dataNamed = false;
  bool fieldNamed = false;
};

struct AddressRules {
  int slot = 0;                // the name indexes of this database (0 variable, 1 system, 2 user)
  bool resolveField = true;    // the field operand takes part
  bool fieldReportSuffix = false;  // the field-name report carries " > db [ タイプ　データ ]"
  bool renewDataNames = false;     // a data name renews the type's index first (variable database)
  // A name not found answers -1 instead of a report (the name-to-number reads); the
  // lookups after it are then skipped.
  bool typeMissAnswers = false;
  bool dataMissAnswers = false;
  bool fieldMissAnswers = false;
};

// Arguments 1, 2 and 3 of the command; flags in argument 4 (0x10000, 0x20000, 0x40000 take
// string arguments 1, 2, 3). Names count only with four string arguments. False after a
// not-found report.
bool ResolveDatabaseAddress(Game_EventInterpreter& in, const EventCommand& c, const AddressRules& rules,
                            DatabaseAddress& out);

// ---- The database command ---------------------------------------------------------------

// The general form (names, every mode and operand kind) at the interpreter's command.
void RunDatabaseCommandGeneral(Game_EventInterpreter& in);
// The speed-up pass's form of one integer cell; anything it no longer resolves goes to
// the general form.
void RunDatabaseCellForm(Game_EventInterpreter& in);
// The same form without the interpreter: kDone when the cell and the operands resolved as
// the pass left them and the cell was written or read; otherwise nothing has changed and
// the outcome says why (the write needs more rows, a report, or the general form).
// kDone never reports, grows a database or writes anything but the one integer.
enum class CellFormOutcome { kDone, kGeneral, kNegativeData, kBeyondBounds, kNeedsRows };
CellFormOutcome PerformDatabaseCellForm(const EventCommand& c);

// The same form held apart from its command (a list the pass does not rewrite keeps its
// editor form): the cell by type, data handle and field, the operator and direction.
struct DatabaseCellForm {
  int selector = 0;     // 0 variable, 1 system, 2 user database
  int32_t type = 0;
  int32_t field = 0;
  int slot = 0;         // the field's integer slot when the form was made
  int op = 0;
  int direction = 0;    // 0 write the operand into the cell, 1 read the cell into the variable
  int32_t data = 0;     // a handle (speedup.h)
  int32_t variable = 0; // a handle; a read's is a cell
};
CellFormOutcome PerformDatabaseCellForm(const DatabaseCellForm& form);
