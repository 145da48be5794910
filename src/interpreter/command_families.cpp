/*
 * Installs every command family's handlers into the dispatch table, in a fixed order;
 * EnsureFamilies calls this once, the first time the table is used.
 */
#include "interpreter/command_families.h"

// A code registered by two families keeps the later handler, since RegisterCommandHandler
// overwrites it, so this order matters.
void RegisterCommandFamilies() {
  RegisterFlowCommands();
  RegisterCallCommands();
  RegisterInputCommands();
  RegisterSoundCommands();
  RegisterConditionCommands();
  RegisterVariableCommands();
  RegisterDatabaseCommands();
  RegisterFastForms();
  RegisterMessageCommands();
  RegisterMapCommands();
  RegisterPartyCommands();
  RegisterSaveCommands();
  RegisterPictureCommands();
  RegisterScreenCommands();
  RegisterExtendedCommands();
  RegisterStringCommands();
  RegisterDownloadCommands();
}
