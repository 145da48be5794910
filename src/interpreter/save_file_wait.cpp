/*
 * Keeps a save-file command waiting, frame by frame, for the earlier saves of its file. A command
 * first calls ContinueSaveFileWait; on kNone it takes its operands now and calls
 * WaitForSaveWrites, which stores the wait in the interpreter's saveFileWait while saves are still
 * pending.
 */
#include "interpreter/save_file_wait.h"

#include <memory>
#include <utility>

#include "foundation/error_report.h"
#include "foundation/message_lookup.h"
#include "interpreter/event_interpreter.h"
#include "platform/dx.h"

namespace {

void ReportUnfinishedWrite(const SaveFileOperands& operands) {
  SavePath path;
  NameSavePath(operands.slot, operands.name, path);
  ReportError(false, LookUpMessage(L"セーブ処理エラー：セーブデータの書き込みが終わらないため、処理を中止しました"),
              path.fullPath, ProcessingLocation(false));
}

}  // namespace

SaveFileWaitProgress ContinueSaveFileWait(Game_EventInterpreter& in, SaveFileOperands& operands) {
  if (!in.saveFileWait) return SaveFileWaitProgress::kNone;
  // A wait kept for another command is dropped, so this command starts afresh.
  if (in.saveFileWait->command != in.currentCommand) {
    in.saveFileWait.reset();
    return SaveFileWaitProgress::kNone;
  }
  SaveFileWait& wait = *in.saveFileWait;
  if (SaveWritesLanded(wait.operands.mark)) {
    operands = std::move(wait.operands);
    in.saveFileWait.reset();
    return SaveFileWaitProgress::kLanded;
  }
  // Within kSaveFileWaitMs of issue it waits on: a command issued at 1000 ms gives up from 11000
  // ms on.
  if (DxGetTickMs64() - wait.issuedMs < kSaveFileWaitMs) return SaveFileWaitProgress::kWaiting;
  operands = std::move(wait.operands);
  in.saveFileWait.reset();
  ReportUnfinishedWrite(operands);
  return SaveFileWaitProgress::kGaveUp;
}

bool WaitForSaveWrites(Game_EventInterpreter& in, const SaveFileOperands& operands) {
  // The mark fixes which saves are waited for; saves issued later are not.
  SaveWritesMark mark = MarkSaveWrites(operands.slot, operands.name);
  if (SaveWritesLanded(mark)) return false;
  auto wait = std::make_unique<SaveFileWait>();
  wait->command = in.currentCommand;
  wait->operands = operands;
  wait->operands.mark = std::move(mark);
  wait->issuedMs = DxGetTickMs64();
  in.saveFileWait = std::move(wait);
  return true;
}
