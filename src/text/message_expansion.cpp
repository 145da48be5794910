#include "text/message_expansion.h"

#include <chrono>

#include "foundation/function_key_options.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "gamedata/variables.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"
#include "text/text_codes.h"

namespace {

constexpr int kRawTextModeVariable = 150;
// The work of one step, and the share of a frame the steps may use: a message of a few
// hundred bytes is whole in its first step, 8 MB of codes in a few dozen frames.
constexpr size_t kWorkPerStep = size_t{64} << 10;
constexpr std::chrono::milliseconds kTimePerFrame{20};

// The expanded text becomes the request's.
void Deliver(MessageRequest& rq, std::string text) {
  if (LiveVariables.GetSystemVariable(kRawTextModeVariable) >= 1) text = DecodeTextCodes(std::move(text));
  rq.Text = text.empty() ? std::string(" ") : text;
  rq.LastText = std::move(text);
  if (GameIni.MainTextToClipBoard >= 1 && FunctionKeySettings.ClipBoardUse >= 1)
    DxSetClipboardText(Utf8ToWide(StripEscapes(rq.LastText).c_str()));
}

}  // namespace

void StartMessageExpansion(MessageRequest& rq, std::string text, int mapEventId, int commonEventId,
                           int mapId, PictureSourceReader pictureSource) {
  rq.Expanding.emplace(std::move(text), mapEventId, commonEventId, mapId);
  ContinueMessageExpansion(rq, pictureSource);
}

void ContinueMessageExpansion(MessageRequest& rq, PictureSourceReader pictureSource) {
  if (!rq.Expanding) return;
  const auto frameEnd = std::chrono::steady_clock::now() + kTimePerFrame;
  while (!rq.Expanding->Step(kWorkPerStep, pictureSource))
    if (std::chrono::steady_clock::now() >= frameEnd) return;
  std::string text = rq.Expanding->Take();
  rq.Expanding.reset();
  Deliver(rq, std::move(text));
}
