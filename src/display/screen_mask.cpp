/*
 * Keeps the kit's mask layer in step with a log from which it can be rebuilt: a fill cuts the log
 * to one fill entry, and a stamp appends its position, mode and image name. DrawImage loads and
 * caches images by name, converts game pixels to screen pixels and stamps through Stamp, which
 * both draws and logs. Sync moves the log through a save; with apply, Replay redraws it with
 * logging off and then installs the read log.
 */
#include "display/screen_mask.h"

#include <algorithm>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/paths.h"
#include "foundation/save_buffer.h"
#include "foundation/save_sync.h"
#include "foundation/text_encoding.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_size.h"
#include "messages/message_table.h"
#include "platform/dx.h"

ScreenMaskState ScreenMask;

namespace {
// The x of a fill entry in the log; stamps are clamped so their x stays above it.
constexpr int32_t kFillX = -9999;
}  // namespace

void ScreenMaskState::LogOperation(int code, int x, int y, int mode, const std::string& name) {
  if (MaskLoggingOn <= 0) return;
  if (code == -1) {
    MaskLog.assign(1, MaskLogEntry{kFillX, -1, mode});
    MaskLogNames.assign(1, std::string());
  } else if (code == 1) {
    MaskLog.push_back(MaskLogEntry{x, y, mode});
    MaskLogNames.push_back(name);
  }
}

void ScreenMaskState::EnsureLayer() {
  if (MaskLayerCreated != 0) return;
  if (DxIsInitialized()) DxCreateMaskLayer();
  MaskLayerCreated = 1;
  // The log starts again with a fill of 0 when the layer is first made.
  LogOperation(-1, -1, -1, 0, "");
}

void ScreenMaskState::Fill(int value) {
  EnsureLayer();
  if (DxIsInitialized()) DxFillMask(value);
  LogOperation(-1, -1, -1, value, "");
}

void ScreenMaskState::Stamp(int px, int py, int mode, const std::string& name) {
  if (mode != 0 && mode != 1) return;
  auto it = MaskImageCache.find(name);
  const int32_t image = it == MaskImageCache.end() ? -1 : it->second;
  // Only a positive handle is drawn, but the stamp is logged either way, so an image that failed
  // to load keeps its place in the log.
  if (image > 0 && DxIsInitialized()) DxDrawMaskImage(px, py, image, mode);
  LogOperation(1, px, py, mode, name);
}

void ScreenMaskState::DrawImage(int x, int y, int mode, int centred, const std::string& name) {
  EnsureLayer();
  if (!IsPathInsideGameFolder(name)) {
    ReportError(true, GetMessageText(L"上位フォルダ(../)のファイルにはアクセスできません。"), name,
                FormatProcessingLocation(true));
    return;
  }
  auto it = MaskImageCache.find(name);
  if (it == MaskImageCache.end()) {
    // A name starting with << is used as the path unchanged; any other name is taken relative to
    // the data folder.
    const bool asGiven = name.size() >= 2 && name.compare(0, 2, "<<") == 0;
    const std::string path = asGiven ? name : DataFolderPath + name;
    CheckPathLength(path.c_str());
    const int32_t image = DxIsInitialized() ? OpenGameFile(20, 0, path) : -1;
    // A failed load is cached as -1 too, so the error is reported once per name rather than on
    // every draw.
    it = MaskImageCache.emplace(name, image).first;
    if (image == -1)
      ReportError(true,
                  std::string(GetMessageText(L"■LoadGraphic error:以下のファイルが見つかりません")) + "\n" +
                      GetMessageText(L"　※このままプレイを続行すると強制終了の恐れがあります"),
                  name, FormatProcessingLocation(true));
  }
  // Mode 2 only loads and caches the image without stamping or logging; Replay uses it that way.
  if (mode != 0 && mode != 1) return;
  // Widened to 64 bits so scaling and centring cannot overflow; e.g. x 10 at scale 2 with a
  // 40-pixel-wide image centred gives 20 - 20 = 0.
  int64_t px = int64_t{x} * ScreenScale, py = int64_t{y} * ScreenScale;
  if (centred == 1 && it->second > 0) {
    int w = 0, h = 0;
    DxGetImageSize(it->second, &w, &h);
    px -= w / 2;
    py -= h / 2;
  }
  // Never read back as a fill.
  px = std::clamp<int64_t>(px, -9998, INT32_MAX);
  py = std::clamp<int64_t>(py, INT32_MIN, INT32_MAX);
  Stamp(static_cast<int>(px), static_cast<int>(py), mode, name);
}

void ScreenMaskState::ReleaseAll() {
  if (DxIsInitialized())
    for (const auto& entry : MaskImageCache)
      if (entry.second > 0) DxCloseHandle(entry.second);
  MaskImageCache.clear();
  // Only a layer that was made is cleared, and the log shrinks to that one fill of 0.
  if (MaskLayerCreated == 1) {
    if (DxIsInitialized()) DxFillMask(0);
    LogOperation(-1, -1, -1, 0, "");
  }
}

// The log's entries: an int32 count, then per entry the image's name (an int32 count with
// its zero; empty for a fill) and x, y and mode. A read checks the count against the bytes
// left before the log is sized; with apply the read log is replayed into the mask.
void ScreenMaskState::Sync(SaveSync& s, bool apply) {
  if (s.Before(147)) return;
  int32_t count = static_cast<int32_t>(MaskLog.size());
  // Each entry takes at least 17 bytes.
  if (!s.Count(count, 17)) return;
  // Reads go into fresh vectors, so a read that fails partway leaves MaskLog and MaskLogNames
  // untouched.
  std::vector<MaskLogEntry> readLog(s.Reading() ? static_cast<size_t>(count) : 0);
  std::vector<std::string> readNames(readLog.size());
  std::vector<MaskLogEntry>& log = s.Writing() ? MaskLog : readLog;
  for (size_t i = 0; i < log.size() && s.Ok(); ++i) {
    std::string name = s.Writing() && i < MaskLogNames.size() ? MaskLogNames[i] : std::string();
    s.Text(name);
    if (s.Reading()) readNames[i] = SaveTextIsUtf8 ? std::move(name) : CodePageToUtf8KeepingEscapes(name, DataLocaleName());
    s.Fields(log[i].x, log[i].y, log[i].mode);
  }
  // A snapshot read leaves the live mask and its log alone.
  if (s.Writing() || !s.Ok() || !apply) return;
  Replay(std::move(readLog), std::move(readNames));
}

void ScreenMaskState::Replay(std::vector<MaskLogEntry> log, std::vector<std::string> names) {
  MaskLoggingOn = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].x == kFillX) {
      Fill(log[i].mode);
    } else {
      EnsureLayer();
      if (!MaskImageCache.count(names[i])) {
        // Loaded as a draw would, without moving the logged position again.
        MaskLoggingOn = 0;
        DrawImage(0, 0, 2, 0, names[i]);
      }
      Stamp(log[i].x, log[i].y, log[i].mode, names[i]);
    }
  }
  // Logging comes back on only after the whole replay, and the read log then becomes the live log
  // as it was read.
  MaskLoggingOn = 1;
  MaskLog = std::move(log);
  MaskLogNames = std::move(names);
}

void ScreenMaskState::WriteToSave() const {
  SaveSync s = SaveSync::Writer();
  // Writing leaves the log as it is.
  const_cast<ScreenMaskState*>(this)->Sync(s, false);
}

bool ScreenMaskState::ReadFromSave(bool apply) {
  SaveSync s = SaveSync::Reader();
  Sync(s, apply);
  return s.Ok();
}

namespace {
const GameStateRegistrar kScreenMaskReset{"screen mask", [] {
  if (DxIsInitialized() && ScreenMask.MaskLayerCreated) {
    for (const auto& entry : ScreenMask.MaskImageCache)
      if (entry.second > 0) DxCloseHandle(entry.second);
    DxDeleteMaskLayer();
  }
  ScreenMask = ScreenMaskState{};
}};
}  // namespace
