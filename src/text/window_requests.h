// What the message and choice commands hand to the two windows, and the bookkeeping the
// windows share with each other and with the player's input. The windows own both
// (WindowRequests.message, WindowRequests.choice); they are never saved.
//
// A waiting interpreter is kept by its id: it may be gone by the time the window closes
// (a parallel event stopped, the map left), and then the close delivers nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/interpreter_id.h"
#include "text/text_expand.h"

struct MessageRequest {
  std::string Text;                 // the expanded text; not empty until the window closes
  // The text's codes still being expanded, a share of a frame at a time (message_expansion.h);
  // Text is set once they are done.
  std::optional<SlicedTextExpansion> Expanding;
  int32_t WaitMode = -1;            // 1 while an interpreter waits for this message
  InterpreterId WaitingInterpreter; // whose message wait the close clears
  int32_t OpenDelay = 0;            // system variable 10 when the message command ran
  uint8_t ChoiceFollows = 0;        // the message command set up the following choice
  uint8_t CloseWithChoice = 0;      // that choice has closed: the message closes too
  uint8_t CloseRequested = 0;       // the close-message-window command
  uint8_t WindowOpen = 0;           // a message or choice is being shown
  uint8_t AllShownThisFrame = 0;    // the message window found its text complete
  int32_t MessageShowing = 0;       // system variable 12
  std::string LastText;             // the last expanded message (system string 25)
};

constexpr int kChoiceTextSlots = 10;

// A choice command's texts on their way to the choice window, their codes expanded a share
// of a frame at a time (message_expansion.h), one text after the other.
struct ChoiceExpansion {
  std::vector<std::string> Texts;  // the command's texts, each replaced by its expansion once whole
  size_t Next = 0;                 // the text under way
  std::optional<SlicedTextExpansion> Current;  // its expansion, once started
  int32_t MapEventId = -1, CommonEventId = -1, MapId = -1;  // whose self variables the codes read
};

struct ChoiceRequest {
  std::string Texts;                // the choice texts, each followed by a line feed
  // The texts still being expanded; Texts and ChoiceTexts are set once all are whole.
  std::optional<ChoiceExpansion> Expanding;
  std::array<std::string, kChoiceTextSlots> ChoiceTexts;  // system strings 40 to 49
  int32_t Count = 0;                // bits 0-3 of the command's second argument
  int32_t CancelIndex = -1;         // -1: the cancel key does nothing
  int32_t Options = 0;              // 1 left answers 98, 2 right answers 99, 4 a forced close answers 100
  int32_t ResultSlot = -1;          // the indent whose branch result receives the answer
  InterpreterId WaitingInterpreter;
  uint8_t ForcedClose = 0;          // close once the text is shown
  int32_t ShownCursor = -1;         // system variable 20
  int32_t MouseAtOpenX = -1, MouseAtOpenY = -1;
};

struct WindowRequestRecord {
  MessageRequest message;
  ChoiceRequest choice;
};
extern WindowRequestRecord WindowRequests;
