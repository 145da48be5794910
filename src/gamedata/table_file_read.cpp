#include "gamedata/table_file_read.h"

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"

namespace {

void ReportReadError(const wchar_t* detail, const std::string& shownName) {
  ReportError(true, GetMessageText(L"読み込みエラー"), MessageF(detail, shownName.c_str()), FormatProcessingLocation(false));
}

}  // namespace

void ReportMissingTableFile(const std::string& shownName) {
  ReportReadError(L"データファイル %s がありません", shownName);
}

bool ReadTableFile(const std::string& shownName, const std::string& path, std::vector<uint8_t>& bytes) {
  switch (ReadGameFileResult(path, bytes, ReadKind::kTable)) {
    case BoundedReadResult::kRead: return true;
    case BoundedReadResult::kTooLarge: return false;  // reported by the read
    case BoundedReadResult::kNotRegular:
      ReportReadError(L"データファイル %s は通常のファイルではありません", shownName);
      return false;
    case BoundedReadResult::kMissing:
    case BoundedReadResult::kFailed: break;
  }
  ReportMissingTableFile(shownName);
  return false;
}
