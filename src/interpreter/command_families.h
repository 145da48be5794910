// Every family of command handlers: one file commands_<family>.cpp each, with one
// registration function that installs its handlers (RegisterCommandHandler). The table
// calls them all, in this order, the first time it is used. A new family adds its
// function here and one line to command_families.cpp.
#pragma once

void RegisterFlowCommands();  // commands_flow.cpp: loops, labels, branch markers, stop, wait, routes
void RegisterCallCommands();  // commands_call.cpp: event calls and reservations
void RegisterSoundCommands(); // commands_sound.cpp: sounds by number or file name, the retired speech
void RegisterMessageCommands(); // commands_message.cpp: message, choice, window closes, debug text
void RegisterInputCommands();  // commands_input.cpp: key input, simulated input, input switches
void RegisterConditionCommands();  // commands_condition.cpp: conditions on numbers and texts
void RegisterVariableCommands();   // commands_variable.cpp: the variable command
void RegisterVariablePlusCommands();  // commands_variable_plus*.cpp: readings of characters, the map, the game, pictures
void RegisterDatabaseCommands();  // commands_database.cpp, commands_database_rows.cpp: database cells, CSV files, rows
void RegisterXyArrayCommands();   // commands_xy.cpp, commands_xy_rows.cpp: XY-array cells, CSV files, rows and cells
void RegisterFastForms();          // fast_forms.cpp: the fast forms of the common-event speed-up pass
void RegisterMapCommands();    // commands_map.cpp: placing and transfers, movement during events, chip attributes, tile sets, map chips
void RegisterPartyCommands();  // commands_party.cpp: the party's graphics, gathering, lockstep, following
void RegisterSaveCommands();   // commands_save.cpp: save and load, single variables of save files
void RegisterPictureCommands();  // commands_picture.cpp: show, move, erase pictures
void RegisterInputCommands();
void RegisterDownloadCommands();  // commands_download.cpp: HTTP downloads into files or strings
void RegisterExtendedCommands();  // commands_extended.cpp: the program's restart
void RegisterStringCommands();  // commands_string.cpp: the string command, its file operations in string_file_ops.cpp
void RegisterScreenCommands();  // commands_screen.cpp: tone, flash, transitions, shake, scroll, effects  // commands_input.cpp: key input, simulated input, input switches

struct Game_EventInterpreter;
// One frame of a key-input command's wait (the run loop calls it while `waitInput` is set).
void UpdateKeyInputWait(Game_EventInterpreter& in);

// Calls every registration above.
void RegisterCommandFamilies();
