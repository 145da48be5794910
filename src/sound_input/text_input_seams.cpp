// Waiting for the text-input field and keeping its result (see the header).
#include "sound_input/text_input_seams.h"

#include "foundation/game_state_reset.h"
#include "gamedata/system_slots.h"
#include "platform/dx.h"
#include "platform/dx_text_input.h"
#include "sound_input/input.h"

// Shared flag, set back to 0 by the registrar below on every game-state reset; nothing in this
// file sets it to 1.
int TextInputActive = 0;

namespace {
const GameStateRegistrar kTextInputSeamsReset{"text input seams", [] { TextInputActive = 0; }};
}  // namespace

// The slot events read as system variable 39.
constexpr size_t kResultSlot = 39;
// The result lives only in the live system slots, so it follows whatever resets, loads or writes
// those slots.
int TextInputResult() { return LiveSystemSlots.value[kResultSlot]; }
void SetTextInputResult(int result) { LiveSystemSlots.value[kResultSlot] = result; }

bool TextInputEscPressed() { return InputState.EscPressed != 0; }
bool TextInputForcedEnter() { return InputState.ForcedEnter != 0; }
// A field that is gone (or never was) counts as cancelled.
int TextInputFieldState(int handle) {
  const int state = DxGetTextInputState(handle);
  // The kit answers a negative state for a handle with no field; that maps to 2, the cancelled
  // state, so callers treat a vanished field as if Esc had been pressed.
  return state < 0 ? 2 : state;
}
std::string TextInputFieldText(int handle) { return DxGetTextInputText(handle); }
void DeleteTextInputField(int handle) { DxDeleteTextInput(handle); }
int OpenTextInputField(int maxLength, bool cancelAllowed, const std::string& initialText) {
  const int handle = DxCreateTextInput(maxLength, cancelAllowed ? 1 : 0);
  // A kit handle of 0 or below means no field was made; it comes back as 0, and nothing is
  // activated.
  if (handle <= 0) return 0;
  DxActivateTextInput(handle);
  // The field takes the keyboard before its starting text goes in; an empty initialText leaves the
  // field as created.
  if (!initialText.empty()) DxSetTextInputText(handle, initialText);
  return handle;
}
void DrawTextInputField(int handle, const TextInputLook& look) {
  // Alpha is forced to FF on each colour, so a look value of 0x00FF00 is drawn as 0xFF00FF00,
  // fully opaque.
  constexpr uint32_t kOpaque = 0xFF000000;
  DxTextInputColors colors;
  colors.text = kOpaque | look.text;
  colors.cursor = kOpaque | look.cursor;
  colors.imeTextBackground = kOpaque | look.imeTextBackground;
  colors.imeCursor = kOpaque | look.imeCursor;
  colors.imeUnderline = kOpaque | look.imeUnderline;
  colors.imeSelection = kOpaque | look.imeSelection;
  colors.imeModeText = kOpaque | look.imeModeText;
  colors.candidateBackground = kOpaque | look.candidateBackground;
  // Colours and font go to kit-wide setters that take no handle, so they are set again on every
  // draw, just before DxDrawTextInput.
  DxSetTextInputColors(colors);
  DxSetDefaultFontType(look.fontType);
  DxDrawTextInput(look.x, look.y, handle);
}
