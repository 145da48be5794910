// The shapes of the sized display type: a name beginning with "<" names a rectangle, a
// line, an ellipse, a triangle or a two-colour gradient that drawing fills the picture's
// size with. Names compare with their case.
#include <cstdlib>

#include "picture/picture.h"
#include "foundation/error_report.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"

namespace {

bool BeginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The six colour digits of "<GRADX-ddd-ddd>" as one number.
int32_t GradientDigits(const std::string& name) {
  const std::string digits{name[7], name[8], name[9], name[11], name[12], name[13]};
  return std::atoi(digits.c_str());
}

}  // namespace

bool Game_Picture::ReadShape(const std::string& name) {
  bool frameTest = true;
  if (BeginsWith(name, "<SQUARE>")) {
    shapeKind = 0;
  } else if (BeginsWith(name, "<LINE>")) {
    shapeKind = 1;
    lineWidth = 1;
    frameTest = false;
  } else if (BeginsWith(name, "<LINE-")) {
    shapeKind = 1;
    lineWidth = std::max(std::atoi(name.c_str() + 6), 1);
    frameTest = false;
  } else if (BeginsWith(name, "<CIRCLE>")) {
    shapeKind = 2;
  } else if (BeginsWith(name, "<TRI-")) {
    shapeKind = 3;
    const std::string direction = name.substr(5);
    if (BeginsWith(direction, "DOWN>")) shapeParam = 1;
    else if (BeginsWith(direction, "LEFT>")) shapeParam = 2;
    else if (BeginsWith(direction, "RIGHT>")) shapeParam = 3;
    else if (BeginsWith(direction, "UP>")) shapeParam = 4;
    else
      ReportError(true, GetMessageText(L"[ピクチャ表示] <TRI-??\?>で入力可能な??\?は DOWN,LEFT,RIGHT,UP のみです"), name,
                  FormatProcessingLocation(false));
  } else if (name.size() == 15 && (BeginsWith(name, "<GRADX-") || BeginsWith(name, "<GRADY-"))) {
    shapeKind = name[5] == 'X' ? 4 : 5;
    shapeParam = GradientDigits(name);
    frameTest = false;
  } else {
    ReportError(true, std::string(GetMessageText(L"[ピクチャ表示]対応する図形モードがありません　＞　")) + name,
                GetMessageText(L"選択例一覧=>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) <CIRCLE><GRADX-999-000><GRADY-911-119>]"),
                FormatProcessingLocation(false));
    return false;
  }
  if (frameTest && name.find("FRAME") != std::string::npos) shapeFilled = 0;
  return true;
}
