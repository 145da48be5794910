#include "display/screen_mask.h"

#include <algorithm>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/paths.h"
#include "foundation/save_buffer.h"
#include "foundation/text_encoding.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_size.h"
#include "messages/message_table.h"
#include "platform/dx.h"

ScreenMaskState ScreenMask;

namespace {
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
    const bool asGiven = name.size() >= 2 && name.compare(0, 2, "<<") == 0;
    const std::string path = asGiven ? name : DataFolderPath + name;
    CheckPathLength(path.c_str());
    const int32_t image = DxIsInitialized() ? OpenGameFile(20, 0, path) : -1;
    it = MaskImageCache.emplace(name, image).first;
    if (image == -1)
      ReportError(true,
                  std::string(GetMessageText(L"■LoadGraphic error:以下のファイルが見つかりません")) + "\n" +
                      GetMessageText(L"　※このままプレイを続行すると強制終了の恐れがあります"),
                  name, FormatProcessingLocation(true));
  }
  if (mode != 0 && mode != 1) return;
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
  if (MaskLayerCreated == 1) {
    if (DxIsInitialized()) DxFillMask(0);
    LogOperation(-1, -1, -1, 0, "");
  }
}

void ScreenMaskState::WriteToSave() const {
  SaveBuffer.WriteInt32(static_cast<int32_t>(MaskLog.size()));
  for (size_t i = 0; i < MaskLog.size(); ++i) {
    SaveBuffer.WriteString(i < MaskLogNames.size() ? MaskLogNames[i] : std::string());
    SaveBuffer.WriteInt32(MaskLog[i].x);
    SaveBuffer.WriteInt32(MaskLog[i].y);
    SaveBuffer.WriteInt32(MaskLog[i].mode);
  }
}

bool ScreenMaskState::ReadFromSave(bool apply) {
  if (SaveFormatVersion < 147) return true;
  int32_t count = 0;
  if (!SaveBuffer.ReadInt32(count)) return false;
  // Each entry takes at least 17 bytes: the count is checked before the log is sized.
  if (count < 0 || static_cast<uint64_t>(count) * 17 > SaveBuffer.Remaining()) {
    SaveBuffer.overrun = true;
    return false;
  }
  std::vector<MaskLogEntry> log(static_cast<size_t>(count));
  std::vector<std::string> names(static_cast<size_t>(count));
  for (size_t i = 0; i < log.size(); ++i) {
    if (!SaveBuffer.ReadString(names[i])) return false;
    if (!SaveTextIsUtf8) names[i] = CodePageToUtf8KeepingEscapes(names[i], DataLocaleName());
    if (!SaveBuffer.ReadInt32(log[i].x) || !SaveBuffer.ReadInt32(log[i].y) || !SaveBuffer.ReadInt32(log[i].mode))
      return false;
  }
  // A snapshot read leaves the live mask and its log alone.
  if (!apply) return true;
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
  MaskLoggingOn = 1;
  MaskLog = std::move(log);
  MaskLogNames = std::move(names);
  return true;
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
