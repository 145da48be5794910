// The download command (260). The command prepares the texts (codes expanded, the code
// page of the game data, form encoding) and hands them to the download service; the wait,
// when asked for, is the run loop's through the interpreter's waitDownload, which the
// service sets and clears.
#include "interpreter/commands_download.h"

#include "foundation/error_report.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/processing_location.h"
#include "gamedata/variable_id.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

namespace {

constexpr int32_t kTargetFile = -1;
constexpr int32_t kTargetNothing = -4;
// args[1]
constexpr int32_t kTextOnly = 1 << 0;
constexpr int32_t kWait = 1 << 1;
// args[3]
constexpr int32_t kUrlKeepUtf8 = 1 << 1;
constexpr int32_t kUrlFormEncodeQuery = 1 << 2;
constexpr int32_t kPostBody = 1 << 4;
constexpr int32_t kBodyKeepUtf8 = 1 << 5;
constexpr int32_t kBodyFormEncode = 1 << 6;
constexpr int32_t kTextIsUtf8 = 1 << 8;

DownloadStarter& Starter() {
  static DownloadStarter starter = StartDownload;
  return starter;
}

std::string ToDataCodePage(const std::string& text) {
  return Utf8ToCodePage(text.c_str(), DataLocaleName());
}

std::string Expand(Game_EventInterpreter& in, const std::string& text) {
  return ExpandTextCodes(text, in.mapEventId, in.commonEventId, in.mapId, true, GetPictureFileName);
}

bool CommandDownload(Game_EventInterpreter& in) {
  const EventCommand& command = *in.currentCommand;
  const bool hasOptions = command.args.size() > 3;
  const int32_t options = in.Arg(3);
  auto keepsUtf8 = [&](int32_t bit) { return hasOptions && (options & bit) != 0 && DataTextIsUtf8 != 0; };

  DownloadRequest request;
  request.url = Expand(in, in.StringArg(0));
  request.destination = DecodeTextCodes(Expand(in, in.StringArg(1)));
  request.textOnly = (in.Arg(1) & kTextOnly) != 0;
  const int32_t target = in.Arg(2);
  request.stringVariable = target == kTargetFile ? 0 : ResolveThisCommonSelfId(target, in.commonEventId);
  if ((in.Arg(1) & kWait) != 0) request.waiter = in.Id();
  if (!keepsUtf8(kUrlKeepUtf8)) request.url = ToDataCodePage(request.url);
  request.convertText = !keepsUtf8(kTextIsUtf8);
  if (hasOptions && (options & kUrlFormEncodeQuery) != 0) {
    const size_t query = request.url.find('?');
    if (query != std::string::npos)
      request.url = request.url.substr(0, query + 1) + UrlFormEncode(request.url.substr(query + 1));
  }
  if (hasOptions && (options & kPostBody) != 0 && command.strings.size() >= 3) {
    request.post = true;
    request.content = DecodeTextCodes(Expand(in, in.StringArg(2)));
    if (!keepsUtf8(kBodyKeepUtf8)) request.content = ToDataCodePage(request.content);
    if ((options & kBodyFormEncode) != 0) request.content = UrlFormEncode(request.content);
  }
  if (target == kTargetNothing) return true;

  if (!IsSafeRelativePath(request.destination)) {
    ReportOutsideGameFolder(request.destination);
    // The result reads -1, so that a game asking for it sees the failure; a download still
    // running keeps its own (see docs/departures.md).
    if (!Download.active) FailDownload();
    return true;
  }
  request.mapEventId = in.mapEventId;
  request.commonEventId = in.commonEventId;
  request.mapId = in.mapId;
  if (!Starter()(request))
    ReportError(true, GetMessageText(L"前のインターネット接続が未終了です、以下のURLに接続できませんでした"),
                in.StringArg(0), "");
  return true;
}

}  // namespace

void SetDownloadStarter(DownloadStarter starter) { Starter() = starter ? starter : StartDownload; }

void RegisterDownloadCommands() { RegisterCommandHandler(260, CommandDownload); }
