// The picture command (150): shows, moves and erases the pictures of one ID or a range of
// IDs, or drops their delayed operations. It decodes the command's flags and operands and
// hands them to the picture list, which owns every picture rule.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/debug_text.h"
#include "foundation/format_text.h"
#include "foundation/text_codes.h"
#include "gamedata/system_links.h"
#include "gamedata/system_values.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"
#include "messages/message_table.h"
#include "picture/picture.h"
#include "picture/picture_list.h"
#include "picture/picture_watch.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

namespace {

// Decodes the picture command's flags and operands into a PictureCommand, then shows, moves,
// erases or drops the delayed operations of every picture from firstId to lastId. Show builds a
// request and hands it to GamePictures by its source: text, corner show or file name. Move, erase
// and drop walk the existing pictures of the range through ForEachInRange. After any of the four
// operations, watched picture IDs in the range get a debug log line; an unknown operation does
// nothing and logs nothing.
enum PictureOperation { kShow = 0, kMove = 1, kErase = 2, kDropQueued = 3 };
enum PictureSource { kFileName = 0, kFileNameInString = 1, kText = 2, kSizedFileName = 3, kSizedFileNameInString = 4 };

// Flag word layout: bits 0-3 operation, 4-7 source, 8-11 blend type, 12-15 anchor, 16-19 relative
// when 1, 20-23 zoom form, and then these single bits.
constexpr uint32_t kRangeBit = 1u << 24;
constexpr uint32_t kScrollLinkedBit = 1u << 25;
constexpr uint32_t kCornersBit = 1u << 26;
constexpr uint32_t kTileEdgesBit = 1u << 27;
// This bit is tested in the colour word (argument 13), not in the flags, even though it has the
// same position as kScrollLinkedBit.
constexpr int32_t kColourFromOperandsBit = 1 << 25;
// Packs 100 into each of the three channels: 100 * 65536 + 100 * 256 + 100 = 6579300.
constexpr int32_t kNeutralColour = 100 * 65536 + 100 * 256 + 100;

// The command's arguments, decoded. The show's arguments go to the picture list as they
// are; its option is the blend type with the scroll-linked or tiled-edges option.
struct PictureCommand {
  int operation = kShow;
  int source = kFileName;
  int32_t blendType = 0;
  bool relative = false;
  bool corners = false;
  int32_t firstId = 0, lastId = 0;
  // Zoom 100 and the neutral colour stay in place when the command does not supply them.
  PictureShowArgs show{.zoomX = 100, .zoomY = 100, .colour = kNeutralColour};
  int32_t delay = 0;
};

size_t ArgCount(const Game_EventInterpreter& in) { return in.currentCommand->args.size(); }

// A missing argument counts as 0; otherwise the argument is passed through GetVariable.
int32_t Operand(Game_EventInterpreter& in, size_t i) {
  return i < ArgCount(in) ? in.GetVariable(in.Arg(i)) : 0;
}

// Form 0 sets both zooms from operand 10, 1 only Y, 2 only X, 3 sets X from 10 and Y from 19, and
// 4 keeps both; any other form leaves the defaults of 100.
void DecodeZoom(Game_EventInterpreter& in, int form, PictureShowArgs& s) {
  switch (form) {
    case 0: s.zoomX = s.zoomY = Operand(in, 10); break;
    case 1: s.zoomY = Operand(in, 10); break;
    case 2: s.zoomX = Operand(in, 10); break;
    case 3: s.zoomX = Operand(in, 10), s.zoomY = Operand(in, 19); break;
    case 4: s.zoomX = s.zoomY = kPictureKeep; break;
    default: break;
  }
}

// Without argument 13 the colour is neutral; with the operand bit clear, the word itself is the
// colour.
int32_t DecodeColour(Game_EventInterpreter& in) {
  if (ArgCount(in) < 14) return kNeutralColour;
  // The colour is a packed word, never a variable code.
  const int32_t word = in.Arg(13);
  if ((word & kColourFromOperandsBit) == 0) return word;
  // Each channel is clamped to 0..200 before packing. Operands 250, 50 and -3 give 200 * 65536 +
  // 50 * 256 + 0 = 13120000.
  const auto channel = [&](size_t i) { return std::clamp(Operand(in, i), 0, 200); };
  return channel(16) * 65536 + channel(17) * 256 + channel(18);
}

PictureCommand Decode(Game_EventInterpreter& in) {
  const uint32_t flags = static_cast<uint32_t>(in.Arg(1));
  PictureCommand c;
  c.operation = static_cast<int>(flags & 0xF);
  c.source = static_cast<int>((flags >> 4) & 0xF);
  c.blendType = static_cast<int32_t>((flags >> 8) & 0xF);
  PictureShowArgs& s = c.show;
  // Tiled edges win over scroll-linked when both bits are set: blend type 2 with both bits gives
  // option 0x202.
  s.option = c.blendType | ((flags & kTileEdgesBit) ? 0x200 : (flags & kScrollLinkedBit) ? 0x100 : 0);
  s.anchor = static_cast<int32_t>((flags >> 12) & 0xF);
  c.relative = ((flags >> 16) & 0xF) == 1;
  c.corners = (flags & kCornersBit) != 0;
  c.firstId = Operand(in, 2);
  size_t secondId = 0;
  // The second ID's operand depends on the operation: 15 for show and move, 6 for erase, 3 for
  // dropping the queue.
  if (flags & kRangeBit) {
    switch (c.operation) {
      case kShow:
      case kMove: secondId = 15; break;
      case kErase: secondId = 6; break;
      default: secondId = 3; break;
    }
  }
  // Without the range bit the range is the single first ID, and a reversed range such as 10..5 is
  // swapped to 5..10.
  c.lastId = secondId != 0 ? Operand(in, secondId) : c.firstId;
  if (c.lastId < c.firstId) std::swap(c.firstId, c.lastId);
  // Erase uses only frames and delay, and marks the colour as kept.
  if (c.operation == kErase) {
    s.frames = Operand(in, 3);
    c.delay = Operand(in, 4);
    s.colour = kColourWordKeep;
    return c;
  }
  // Dropping the queue needs nothing beyond the IDs.
  if (c.operation == kDropQueued) return c;
  s.frames = Operand(in, 3);
  s.divisionsX = Operand(in, 4);
  s.divisionsY = Operand(in, 5);
  s.pattern = Operand(in, 6);
  s.opacity = Operand(in, 7);
  s.x = Operand(in, 8);
  s.y = Operand(in, 9);
  DecodeZoom(in, static_cast<int>((flags >> 20) & 0xF), s);
  s.angle = Operand(in, 11);
  s.colour = DecodeColour(in);
  // Older commands with fewer than 15 arguments have no delay.
  c.delay = ArgCount(in) >= 15 ? Operand(in, 14) : 0;
  // The three extra corners come from operands 20 to 25 as x, y pairs.
  if (c.corners)
    for (size_t k = 0; k < s.moreCorners.size(); ++k) s.moreCorners[k] = Operand(in, 20 + k);
  return c;
}

// The source name of a show from a file name.
std::string ShowName(Game_EventInterpreter& in, const PictureCommand& c) {
  if (c.source == kFileNameInString || c.source == kSizedFileNameInString) {
    std::string name = in.GetString(in.Arg(12));
    // A sized source decodes the text codes without the escaped variant.
    return c.source == kSizedFileNameInString ? DecodeTextCodes(std::move(name)) : DecodeTextCodesEscaped(std::move(name));
  }
  std::string name = in.StringArg(0);
  if (SystemBasicByte(35) > 0) {
    // The speed-up pass marks names with a backslash; without its mark the name is looked at.
    const IntList& mark = in.currentCommand->jumpTargets;
    // A first mark of 1 means expand; with no marks, any backslash in the name triggers expansion.
    const bool expand = mark.empty() ? name.find('\\') != std::string::npos : mark[0] == 1;
    if (expand) name = ExpandTextCodes(std::move(name), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
  }
  return DecodeTextCodesEscaped(std::move(name));
}

void Show(Game_EventInterpreter& in, const PictureCommand& c) {
  PictureShowRequest request;
  request.show = c.show;
  request.delay = c.delay;
  request.relative = c.relative;
  if (c.source == kText) {
    std::string text = in.StringArg(0);
    // With the postpone mode variable at 1, the stored codes are decoded before expansion.
    if (LiveVariables.GetSystemVariable(kStringPostponeModeVariable) == 1) text = DecodeTextCodes(std::move(text));
    request.source = ExpandTextCodes(std::move(text), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
    GamePictures.ShowText(c.firstId, c.lastId, request);
    return;
  }
  if (c.source > kSizedFileNameInString) return;  // no such source
  request.source = ShowName(in, c);
  if (c.corners) {
    // A corner show keeps the zoom and the angle.
    request.show.zoomX = request.show.zoomY = request.show.angle = kPictureKeep;
    GamePictures.ShowCorners(c.firstId, c.lastId, request);
    return;
  }
  // Sized sources ask the list to apply the size options to the file.
  const bool sized = c.source == kSizedFileName || c.source == kSizedFileNameInString;
  GamePictures.Show(c.firstId, c.lastId, request, sized);
}

// Each picture of the range, in ID order.
template <typename Action>
void ForEachInRange(const PictureCommand& c, Action action) {
  std::vector<Game_Picture>& pictures = GamePictures.pictures;
  // Starts at the first ID's index and stops at the first picture past lastId, so it relies on the
  // list being in ascending ID order; IDs with no picture are never visited.
  for (size_t i = static_cast<size_t>(GamePictures.FindIndex(c.firstId));
       i < pictures.size() && pictures[i].id <= c.lastId; ++i)
    action(pictures[i]);
}

void Move(Game_EventInterpreter& in, const PictureCommand& c) {
  const PictureShowArgs& s = c.show;
  PictureMoveArgs look;
  look.x = s.x;
  look.y = s.y;
  look.pattern = s.pattern;
  look.opacity = s.opacity;
  look.blendType = c.blendType;
  look.frames = s.frames;
  look.zoomX = s.zoomX;
  look.zoomY = s.zoomY;
  look.angle = s.angle;
  look.colourWord = s.colour;
  // Each moved picture records the map, map event, common event and line that moved it.
  const std::array<int32_t, 4> location{GameMap.mapId, in.mapEventId, in.commonEventId, in.line};
  ForEachInRange(c, [&](Game_Picture& p) {
    if (c.corners) {
      PictureMoveArgs cornerLook = look;
      cornerLook.zoomX = cornerLook.zoomY = kPictureKeep;
      cornerLook.angle = kPictureKeep;
      const auto& m = s.moreCorners;
      // The first corner is the picture's x, y, and the other three come from the extra corner
      // operands; corner moves keep zoom and angle.
      p.MoveCorners({double(s.x), double(m[0]), double(m[2]), double(m[4])},
                    {double(s.y), double(m[1]), double(m[3]), double(m[5])}, cornerLook, c.delay, c.relative);
    } else {
      p.Move(look, c.delay, c.relative);
    }
    p.moveLocation = location;
  });
}

// The debug log's line for a watched picture that the command touches.
void LogWatchedPictures(Game_EventInterpreter& in, const PictureCommand& c) {
  // Logs only when the debug window is open and at least one picture is watched.
  if (DebugWindowOpen <= 0 || PictureWatchIds.empty()) return;
  // Indexed by operation; only operations 0 to 3 reach this point.
  static const wchar_t* const kWords[] = {L"New", L"Move", L"Delete", L"Delay Reset"};
  // Walks only the watched IDs inside the range, in order, whether or not a picture with that ID
  // exists.
  for (auto at = PictureWatchIds.lower_bound(c.firstId); at != PictureWatchIds.end() && *at <= c.lastId; ++at) {
    std::string word = GetMessageText(kWords[c.operation]);
    // A positive delay adds it in parentheses after the D text, for example a delay of 30 adds
    // "(", the D text, "30" and ")".
    if (c.operation != kDropQueued && c.delay > 0)
      word.append(1, '(').append(GetMessageText(L"D")).append(std::to_string(c.delay)).append(1, ')');
    std::string line = FormatMessageText(GetMessageText(L"# PictureWatch=> %d <%s>"), *at, word.c_str());
    line += "\r\n     -->[";
    if (in.mapEventId != -1) line += FormatMessageText("MapEv%d/", in.mapEventId);
    if (in.commonEventId != -1) line += FormatMessageText(GetMessageText(L"ｺﾓﾝ%d/"), in.commonEventId);
    line += FormatMessageText(GetMessageText(L"%d行]"), in.line);
    AppendDebugLine(DecodeBackslashes(line));
  }
}

bool CommandPicture(Game_EventInterpreter& in) {
  const PictureCommand c = Decode(in);
  switch (c.operation) {
    case kShow: Show(in, c); break;
    case kMove: Move(in, c); break;
    case kErase:
      ForEachInRange(c, [&](Game_Picture& p) { p.Erase(c.show.frames, c.delay, kColourWordKeep); });
      break;
    case kDropQueued:
      ForEachInRange(c, [](Game_Picture& p) {
        p.delayedOps.clear();
        p.delayedStringArgs.clear();
      });
      break;
    // An unknown operation ends the command without a log line.
    default: return true;
  }
  LogWatchedPictures(in, c);
  return true;
}

}  // namespace

void RegisterPictureCommands() { RegisterCommandHandler(150, CommandPicture); }
