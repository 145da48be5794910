// The queue of delayed operations: queued by the operations given a delay, replayed by
// the picture's update once their wait has run out. An entry is its wait, its kind and
// the operation's words, the form a save stores; the named arguments are packed into words
// here and nowhere else.
//
// Words of a show: image and sized show 13 (divisions X and Y, x, y, pattern, opacity,
// option, frames, zoom X and Y, angle, anchor, colour), corner show 19 (divisions X and Y,
// corners 1 to 4 as X, Y pairs, then pattern to colour as before), text show 11 (x, y,
// then pattern to colour); each followed by the relative flag. A move: x, y, pattern,
// opacity, blend type, frames, zoom X and Y, angle, colour, relative; a corner move: the
// four corners as X, Y pairs, then pattern to relative as a move's.
#include <array>
#include <cmath>

#include "foundation/debug_text.h"
#include "foundation/game_files.h"
#include "gamedata/frame_state.h"
#include "picture/picture.h"

namespace {

// The words of a show of the kind, the relative flag last.
std::vector<int32_t> ShowWords(int32_t kind, const PictureShowArgs& a, bool relative) {
  std::vector<int32_t> words;
  if (kind != kOpShowText) words = {a.divisionsX, a.divisionsY};
  words.insert(words.end(), {a.x, a.y});
  if (kind == kOpShowCorners) words.insert(words.end(), a.moreCorners.begin(), a.moreCorners.end());
  words.insert(words.end(), {a.pattern, a.opacity, a.option, a.frames, a.zoomX, a.zoomY, a.angle,
                             a.anchor, a.colour, relative ? 1 : 0});
  return words;
}

// The show of words as ShowWords packs them; relative is the last word.
PictureShowArgs ShowOfWords(int32_t kind, const std::vector<int32_t>& w, bool& relative) {
  PictureShowArgs a;
  size_t i = 0;
  if (kind != kOpShowText) {
    a.divisionsX = w[i++];
    a.divisionsY = w[i++];
  }
  a.x = w[i++];
  a.y = w[i++];
  if (kind == kOpShowCorners)
    for (int32_t& c : a.moreCorners) c = w[i++];
  for (int32_t* field : {&a.pattern, &a.opacity, &a.option, &a.frames, &a.zoomX, &a.zoomY, &a.angle,
                         &a.anchor, &a.colour})
    *field = w[i++];
  relative = w[i] != 0;
  return a;
}

int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

// A move's words from its pattern on.
std::vector<int32_t> MoveLookWords(const PictureMoveArgs& a, bool relative) {
  return {a.pattern, a.opacity, a.blendType, a.frames, Trunc(a.zoomX), Trunc(a.zoomY),
          a.angle, a.colourWord, relative ? 1 : 0};
}

// The count of words of a show of the kind, the relative flag included.
size_t ShowWordCount(int32_t kind) {
  return kind == kOpShowText ? 12 : kind == kOpShowCorners ? 20 : 14;
}

// The entry's integers after the wait and the kind, padded with 0 to count.
std::vector<int32_t> ArgsOf(const std::vector<int32_t>& entry, size_t count) {
  std::vector<int32_t> args(count, 0);
  for (size_t i = 0; i < count && i + 2 < entry.size(); ++i) args[i] = entry[i + 2];
  return args;
}

}  // namespace

void Game_Picture::QueueShow(int32_t delay, int32_t kind, const PictureShowArgs& args, bool relative,
                             const std::string& source) {
  QueueOperation(delay, kind, ShowWords(kind, args, relative), source, 0);
}

void Game_Picture::QueueMove(int32_t delay, const PictureMoveArgs& args, bool relative) {
  std::vector<int32_t> words{Trunc(args.x), Trunc(args.y)};
  const std::vector<int32_t> look = MoveLookWords(args, relative);
  words.insert(words.end(), look.begin(), look.end());
  QueueOperation(delay, kOpMove, words, "", 1);
}

void Game_Picture::QueueMoveCorners(int32_t delay, const std::array<double, 4>& xs,
                                    const std::array<double, 4>& ys, const PictureMoveArgs& look,
                                    bool relative) {
  std::vector<int32_t> words;
  for (int i = 0; i < 4; ++i) {
    words.push_back(Trunc(xs[i]));
    words.push_back(Trunc(ys[i]));
  }
  const std::vector<int32_t> rest = MoveLookWords(look, relative);
  words.insert(words.end(), rest.begin(), rest.end());
  QueueOperation(delay, kOpMoveCorners, words, "", 1);
}

void Game_Picture::QueueOperation(int32_t delay, int32_t kind, const std::vector<int32_t>& args,
                                  const std::string& source, int32_t watchKind) {
  std::vector<int32_t> entry{delay, kind};
  entry.insert(entry.end(), args.begin(), args.end());
  delayedOps.push_back(std::move(entry));
  std::vector<std::string> strings{source};
  if (TestPlayFlag && DebugWindowOpen > 0) strings.push_back(LogWatch(watchKind));
  delayedStringArgs.push_back(std::move(strings));
}

void Game_Picture::RunDelayedOperations() {
  size_t i = 0;
  while (i < delayedOps.size()) {
    if (!delayedOps[i].empty() && delayedOps[i][0] >= 1) {
      delayedOps[i][0] -= FrameStep;
      ++i;
      continue;
    }
    // Take the entry out before carrying it out, so the operation sees a consistent queue.
    const std::vector<int32_t> entry = std::move(delayedOps[i]);
    delayedOps.erase(delayedOps.begin() + static_cast<std::ptrdiff_t>(i));
    std::vector<std::string> strings;
    if (i < delayedStringArgs.size()) {
      strings = std::move(delayedStringArgs[i]);
      delayedStringArgs.erase(delayedStringArgs.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const std::string source = strings.empty() ? std::string() : strings[0];
    const int32_t kind = entry.size() > 1 ? entry[1] : -1;
    switch (kind) {
      case kOpShow:
      case kOpShowSized:
      case kOpShowText:
      case kOpShowCorners: {
        bool relative = false;
        const PictureShowArgs a = ShowOfWords(kind, ArgsOf(entry, ShowWordCount(kind)), relative);
        if (kind == kOpShowText) {
          SetupText(source, a, 0, relative);
        } else if (kind == kOpShowCorners) {
          SetupCorners(source, a, 0, relative, kOpShowCorners);
        } else {
          Setup(source, a, 0, relative, kind);
        }
        break;
      }
      case kOpMove: {
        const auto a = ArgsOf(entry, 11);
        PictureMoveArgs m;
        m.x = a[0], m.y = a[1], m.pattern = a[2], m.opacity = a[3], m.blendType = a[4];
        m.frames = a[5], m.zoomX = a[6], m.zoomY = a[7], m.angle = a[8], m.colourWord = a[9];
        Move(m, 0, a[10] != 0);
        break;
      }
      case kOpErase: {
        const auto a = ArgsOf(entry, 2);
        Erase(a[0], 0, a[1]);
        break;
      }
      case kOpMoveCorners: {
        const auto a = ArgsOf(entry, 17);
        std::array<double, 4> xs{}, ys{};
        for (int c = 0; c < 4; ++c) {
          xs[c] = a[2 * c];
          ys[c] = a[2 * c + 1];
        }
        PictureMoveArgs m;
        m.pattern = a[8], m.opacity = a[9], m.blendType = a[10], m.frames = a[11];
        m.zoomX = a[12], m.zoomY = a[13], m.angle = a[14], m.colourWord = a[15];
        MoveCorners(xs, ys, m, 0, a[16] != 0);
        break;
      }
      default:
        if (kind >= kOpEffectBase) {
          const auto a = ArgsOf(entry, 4);
          ApplyEffect(kind - kOpEffectBase, a[0], a[1], a[2], a[3], 0);
        }
        break;
    }
    if (TestPlayFlag && DebugWindowOpen > 0 && strings.size() > 1 && !strings[1].empty())
      AppendDebugLine(strings[1]);
  }
}
