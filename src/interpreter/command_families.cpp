#include "interpreter/command_families.h"

void RegisterCommandFamilies() {
  RegisterFlowCommands();
  RegisterCallCommands();
  RegisterInputCommands();
  RegisterSoundCommands();
  RegisterScreenCommands();
}
