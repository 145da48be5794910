// The two debug pages of test play: the picture page (F7) lists every shown picture with
// its place, look, timing, the events that last touched it and its links; the variable
// page (F9) lists the variables, string variables, system variables, system strings and
// XY arrays with their names. Each is a modal screen over a frozen copy of the frame (pump,
// poll, 16 ms waits) and remembers its position for the next opening. Closing the window
// on a page ends the game in order.
#pragma once

#include <array>
#include <string>
#include <vector>

struct Game_Picture;

// Where each page stands, kept for its next opening; a fresh game starts both at 0.
struct DebugPageState {
  int PictureIndex = 0;    // the picture page shown last
  int VariableOffset = 0;  // the variable page's horizontal offset, unscaled pixels
};
// The pages' positions (the record is the pages' own; tests set and read it through these).
const DebugPageState& DebugPagePositions();
void SetDebugPagePositions(const DebugPageState& positions);

// Outside test play both return at once.
void ShowPictureDebugPage();
void ShowVariableDebugPage();
// The variable page's position bar: items first .. last of total.
void DrawDebugPageScrollBar(int first, int last, int total);

// ---- The pages' arithmetic, for the tests ----------------------------------------------
// The first bytes of a text, at most maxBytes, never cutting through a UTF-8 character or
// an encoded text code (0x01, a length byte, then the rest of the code).
std::string CutTextBytes(const std::string& text, size_t maxBytes);

// Entries per picture page (at least 1), for the line height h and the horizontal scale.
int PicturePageEntries(int lineHeight, double sx);
// The divisor of the picture page's miniature (at least 1).
int MiniatureDivisor();
// The four rows of one picture's entry; stripped: the text's codes removed first (Ctrl).
std::array<std::string, 4> PictureEntryRows(const Game_Picture& picture, bool stripped);

struct VariablePageItem {
  std::string text;
  bool title = false;
  int x = 0, y = 0;  // where it is drawn, scaled pixels
};
struct VariablePageLayout {
  std::vector<VariablePageItem> drawn;
  int hidden = 0;            // items left of the offset
  bool stoppedAtEdge = false;
  int lastColumnX = 0;       // the last drawn column, unscaled
  int total = 0;             // the position bar's total
};
VariablePageLayout LayOutVariablePage(int offset, double sx, double sy);
// The variable page's step (whole columns of the screen's width).
int VariablePageStep();
