/*
 * Builds a CSV command's file name from its first text, with its text codes expanded for the
 * running event and map and then decoded; a name the path check refuses is reported and answered
 * false.
 */
#include "interpreter/csv_file_name.h"

#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "interpreter/event_interpreter.h"
#include "picture/picture_list.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

bool CsvFileName(const Game_EventInterpreter& in, std::string& name) {
  const EventCommand& c = *in.currentCommand;
  name = DecodeTextCodes(
      ExpandTextCodes(c.strings.empty() ? std::string() : c.strings[0], in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName));
  if (IsSafeRelativePath(name)) return true;
  ReportOutsideGameFolder(name);
  return false;
}
