#include "interpreter/interpreter_state.h"

Game_EventInterpreter* RunningInterpreter = nullptr;
int LocationMapEventId = -1;
int LocationCommonEventId = -1;
int LocationLine = -1;
int FrameCommandCount = 0;
