#include "foundation/foundation_startup.h"

#include <filesystem>
#include <system_error>

#include "foundation/debug_window.h"
#include "foundation/error_report.h"
#include "foundation/frame_counters.h"
#include "foundation/game_files.h"

namespace fs = std::filesystem;

bool StartFoundation(const FoundationOptions& options) {
  std::error_code ec;
  fs::path folder = options.gameFolder.empty() ? fs::current_path(ec) : fs::absolute(options.gameFolder, ec);
  if (ec) return false;
  folder = folder.lexically_normal();
  if (!fs::is_directory(folder, ec)) return false;
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  GameFolder = text;
  DataFolderPath = "Data/";
  TestPlayFlag = options.testPlay ? 1 : 0;
  // Kept folder listings stay: each is checked against its folder's time before it is used,
  // so the one read while the folder was checked serves the start-up as well.
  DeleteErrorLog();
  ResetFrameCounters();
  return true;
}

void ShutdownFoundation() {
  DebugWindow::Close();
  ClearImageCache();
}
