// The database family's handlers that live in their own files: the CSV command (251) and
// the rows command (252), both in commands_database_rows.cpp; RegisterDatabaseCommands
// (commands_database.cpp) installs them with the database command (250).
#pragma once

struct Game_EventInterpreter;

void CommandDatabaseCsv(Game_EventInterpreter& in);
void CommandDatabaseRows(Game_EventInterpreter& in);
