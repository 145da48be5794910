// Waiting for the text-input field (see the header).
#include "sound_input/text_input_seams.h"

#include "foundation/game_state_reset.h"

int TextInputActive = 0;
int TextInputResult = 0;

namespace {
const GameStateRegistrar kTextInputSeamsReset{"text input seams", [] {
  TextInputActive = 0;
  TextInputResult = 0;
}};
}  // namespace

bool TextInputEscPressed() { return false; }
bool TextInputForcedEnter() { return false; }
int TextInputFieldState(int handle) { return 2; }
std::string TextInputFieldText(int handle) { return {}; }
void DeleteTextInputField(int handle) {}
