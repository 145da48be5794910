// The sound command (140): play, stop, preload and release sounds by number or by file
// name through the sound manager; and the retired speech command (141), which reports.
#include <string>

#include "foundation/error_report.h"
#include "gamedata/processing_location.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "sound_input/sound_manager.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

namespace {

// PlayByName returns this value when the command has nothing left to do.
constexpr int32_t kNothingMore = -10;

// Argument 1 holds the operation in bits 0–3, the kind in bits 4–7, the number for source 0 in
// bits 8–23, and the source in bits 24–27. For example, 0x00000510 plays number 5 of kind 1 by its
// fixed number.
bool CommandSound(Game_EventInterpreter& in) {
  const uint32_t flags = static_cast<uint32_t>(in.Arg(1));
  const int operation = int(flags & 0xF);
  const int kind = int((flags >> 4) & 0xF);
  const int source = int((flags >> 24) & 0xF);
  const int32_t fade = in.GetVariable(in.Arg(2));
  const int32_t start = in.GetVariable(in.Arg(4));
  const int32_t perPlay = in.GetVariable(in.Arg(8));
  const int32_t bgsChannel = kind == kSoundBgs ? in.GetVariable(in.Arg(9)) : 0;
  const int32_t seChannel = kind == kSoundSe ? in.GetVariable(in.Arg(7)) : 0;
  // BGS takes its channel from the variable named by argument 9, SE from argument 7, and every
  // other kind uses 0.
  const int32_t channel = kind == kSoundBgs ? bgsChannel : seChannel;

  int32_t number = -1;
  if (source == 0) {
    number = int32_t((flags >> 8) & 0xFFFF);
  } else if (source == 1) {
    number = in.GetVariable(in.Arg(3));
    // Releasing by variable when the variable holds -1 does nothing.
    if (operation == 2 && number == -1) return true;
  } else if (source == 2) {
    // The encoded backslashes of the expansion become the folder separators again.
    std::string name =
        DecodeTextCodes(ExpandTextCodes(in.StringArg(0), in.mapEventId, in.commonEventId, in.mapId, true, GetPictureFileName));
    int32_t volume = in.GetVariable(in.Arg(5));
    int32_t tempo = in.GetVariable(in.Arg(6));
    int32_t extra = kind == kSoundSe ? 0 : in.GetVariable(in.Arg(7));
    // A volume or tempo of 0 is passed as 100. The number PlayByName returns then drives the
    // operation below.
    number = LiveSoundManager.PlayByName(kind, fade, extra, volume == 0 ? 100 : volume, tempo == 0 ? 100 : tempo, start,
                                         perPlay, kind == kSoundBgs ? bgsChannel : 0, name);
    if (number == kNothingMore) return true;
  }

  switch (operation) {
    case 0:
      // Number -2 skips play and load. Release and the release of unused sounds still run.
      if (number != -2) LiveSoundManager.Play(kind, number, fade, start, channel, perPlay);
      break;
    case 1:
      if (number != -2) LiveSoundManager.Load(kind, number);
      break;
    case 2:
      LiveSoundManager.Release(kind, number);
      break;
    case 3:
      LiveSoundManager.ReleaseUnused(false);
      break;
    default:
      break;
  }
  return true;
}

// Reports an error with the processing location and returns true without producing any sound.
bool CommandSpeech(Game_EventInterpreter&) {
  ReportError(true,
              GetMessageText(L"【合成音声】＜エラー＞ FENX RPGエディターVer2.00より、合成音声機能は使用できなくなりました。"),
              GetMessageText(L"この処理は実行されません。"), FormatProcessingLocation(true));
  return true;
}

}  // namespace

// Binds the sound and speech command codes to their handlers.
void RegisterSoundCommands() {
  RegisterCommandHandler(140, CommandSound);
  RegisterCommandHandler(141, CommandSpeech);
}
