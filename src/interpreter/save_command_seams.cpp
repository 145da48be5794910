#include "interpreter/save_command_seams.h"

#include "text/choice_window.h"
#include "text/message_window.h"

// A load replaces the game under the windows: both close first.
void CloseWindowsBeforeLoad() {
  LiveChoiceWindow.Close();
  LiveMessageWindow.Close();
}
