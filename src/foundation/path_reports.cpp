/*
 * Builds the looked-up text for a refused name and raises it as an error with the processing
 * location.
 */
#include "foundation/path_reports.h"

#include "foundation/error_report.h"
#include "foundation/message_lookup.h"

std::string OutsideGameFolderText() {
  return LookUpMessage(L"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
}

void ReportOutsideGameFolder(const std::string& name) {
  ReportError(true, OutsideGameFolderText(), name, ProcessingLocation(false));
}
