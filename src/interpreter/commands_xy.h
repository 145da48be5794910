// The XY-array family: the cell command (255) in commands_xy.cpp, the file (256) and
// structure (257) commands in commands_xy_rows.cpp; RegisterXyArrayCommands installs all
// three.
#pragma once

struct Game_EventInterpreter;

void CommandXyArray(Game_EventInterpreter& in);
void CommandXyArrayFile(Game_EventInterpreter& in);
void CommandXyArrayRows(Game_EventInterpreter& in);
