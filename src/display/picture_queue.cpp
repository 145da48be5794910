// The queue of delayed operations: queued by the operations given a delay, replayed by
// the picture's update once their wait has run out.
#include <array>

#include "display/picture.h"
#include "foundation/debug_text.h"
#include "foundation/game_files.h"

// Each entry holds the wait, the kind and the arguments; the string list at the same index holds
// the source and, in test play with the debug window open, a watch line.
void Game_Picture::QueueOperation(int32_t delay, int32_t kind, const std::vector<int32_t>& args,
                                  const std::string& source, int32_t watchKind) {
  std::vector<int32_t> entry{delay, kind};
  entry.insert(entry.end(), args.begin(), args.end());
  delayedOps.push_back(std::move(entry));
  std::vector<std::string> strings{source};
  if (TestPlayFlag && DebugWindowOpen > 0) strings.push_back(LogWatch(watchKind));
  delayedStringArgs.push_back(std::move(strings));
}

namespace {

// The entry's integers after the wait and the kind, padded with 0 to count.
std::vector<int32_t> ArgsOf(const std::vector<int32_t>& entry, size_t count) {
  std::vector<int32_t> args(count, 0);
  // Missing integers stay 0, so a short entry still yields count arguments: entry {0, kOpErase, 5}
  // with count 2 gives {5, 0}.
  for (size_t i = 0; i < count && i + 2 < entry.size(); ++i) args[i] = entry[i + 2];
  return args;
}

std::vector<int32_t> Slice(const std::vector<int32_t>& v, size_t from, size_t count) {
  // The caller keeps from + count within v; the callers here slice vectors padded to a larger
  // size.
  return std::vector<int32_t>(v.begin() + from, v.begin() + from + count);
}

}  // namespace

// Each call lowers every waiting entry by FrameStep and runs, in queue order, those whose wait is
// below 1.
void Game_Picture::RunDelayedOperations() {
  size_t i = 0;
  while (i < delayedOps.size()) {
    // With FrameStep 1, a wait of 3 runs on the fourth call (3, 2, 1, then 0); an empty entry runs
    // at once as kind -1, which does nothing.
    if (!delayedOps[i].empty() && delayedOps[i][0] >= 1) {
      delayedOps[i][0] -= FrameStep;
      ++i;
      continue;
    }
    // Take the entry out before carrying it out, so the operation sees a consistent queue.
    const std::vector<int32_t> entry = std::move(delayedOps[i]);
    // i does not advance after the erase, since the next entry has moved to index i.
    delayedOps.erase(delayedOps.begin() + static_cast<std::ptrdiff_t>(i));
    std::vector<std::string> strings;
    // When the string list is shorter, the operation gets an empty source.
    if (i < delayedStringArgs.size()) {
      strings = std::move(delayedStringArgs[i]);
      delayedStringArgs.erase(delayedStringArgs.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const std::string source = strings.empty() ? std::string() : strings[0];
    const int32_t kind = entry.size() > 1 ? entry[1] : -1;
    switch (kind) {
      case kOpShow:
      case kOpShowSized: {
        const auto a = ArgsOf(entry, 14);
        // The last integer is the relative flag added when queuing; delay 0 makes the call act now
        // instead of queuing again.
        Setup(source, Slice(a, 0, 13), 0, a[13] != 0, kind);
        break;
      }
      case kOpShowText: {
        const auto a = ArgsOf(entry, 12);
        SetupText(source, Slice(a, 0, 11), 0, a[11] != 0);
        break;
      }
      case kOpMove: {
        const auto a = ArgsOf(entry, 11);
        PictureMoveArgs m;
        // The integers come in the order the move was queued: position, pattern, opacity, blend,
        // frames, zooms, angle, colour word, then the relative flag.
        m.x = a[0], m.y = a[1], m.pattern = a[2], m.opacity = a[3], m.blendType = a[4];
        m.frames = a[5], m.zoomX = a[6], m.zoomY = a[7], m.angle = a[8], m.colourWord = a[9];
        Move(m, 0, a[10] != 0);
        break;
      }
      case kOpErase: {
        const auto a = ArgsOf(entry, 2);
        // Erase gets its second integer as it stands, not turned into a flag.
        Erase(a[0], 0, a[1]);
        break;
      }
      case kOpShowCorners: {
        const auto a = ArgsOf(entry, 20);
        SetupCorners(source, Slice(a, 0, 19), 0, a[19] != 0, kOpShowCorners);
        break;
      }
      case kOpMoveCorners: {
        const auto a = ArgsOf(entry, 17);
        std::array<double, 4> xs{}, ys{};
        // Integers 0 to 7 are the four corners as x, y pairs; the look follows from integer 8.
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
        // Kinds from kOpEffectBase up carry the effect number as their offset from the base; other
        // unknown kinds are dropped.
        if (kind >= kOpEffectBase) {
          const auto a = ArgsOf(entry, 4);
          ApplyEffect(kind - kOpEffectBase, a[0], a[1], a[2], a[3], 0);
        }
        break;
    }
    // The watch line reaches the debug window only when the operation runs, not when it is queued.
    if (TestPlayFlag && DebugWindowOpen > 0 && strings.size() > 1 && !strings[1].empty())
      AppendDebugLine(strings[1]);
  }
}
