#include "text/message_expansion.h"

#include "foundation/function_key_options.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "gamedata/system_values.h"
#include "gamedata/variables.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"
#include "text/frame_share.h"
#include "text/text_codes.h"

namespace {

// The work of one step: a message of a few hundred bytes is whole in its first step, 8 MB
// of codes in a few dozen frames.
constexpr size_t kWorkPerStep = size_t{64} << 10;

// Steps the expansion until it is whole (true) or the frame's share is spent (false). One
// share may go over several texts (a choice's).
bool ExpandInShare(SlicedTextExpansion& expansion, TextFrameShare& share, PictureSourceReader pictureSource) {
  while (share.TakeStep())
    if (expansion.Step(kWorkPerStep, pictureSource)) return true;
  return false;
}

// An expanded text as the windows take it: in raw-text mode its codes decoded again.
std::string WindowText(std::string text) {
  if (LiveVariables.GetSystemVariable(kStringPostponeModeVariable) >= 1) text = DecodeTextCodes(std::move(text));
  return text;
}

// The expanded text becomes the request's.
void Deliver(MessageRequest& rq, std::string text) {
  text = WindowText(std::move(text));
  rq.Text = text.empty() ? std::string(" ") : text;
  rq.LastText = std::move(text);
  if (GameIni.MainTextToClipBoard >= 1 && FunctionKeySettings.ClipBoardUse >= 1)
    DxSetClipboardText(Utf8ToWide(StripEscapes(rq.LastText).c_str()));
}

// A choice's texts are whole: they are joined, each followed by a line feed, into the
// request's texts, and the first ten are system strings as well. The joined texts take the
// one copy. Texts that are all empty give no texts at all.
void DeliverChoiceTexts(ChoiceRequest& rq, std::vector<std::string>& texts) {
  size_t bytes = 0;
  for (const std::string& t : texts) bytes += t.size() + 1;
  rq.Texts.clear();
  if (bytes > texts.size()) {
    rq.Texts.reserve(bytes);
    for (const std::string& t : texts) {
      rq.Texts += t;
      rq.Texts += '\n';
    }
  }
  for (size_t i = 0; i < rq.ChoiceTexts.size(); ++i) rq.ChoiceTexts[i] = i < texts.size() ? std::move(texts[i]) : std::string();
}

}  // namespace

void StartMessageExpansion(MessageRequest& rq, std::string text, int mapEventId, int commonEventId,
                           int mapId, PictureSourceReader pictureSource) {
  rq.Expanding.emplace(std::move(text), mapEventId, commonEventId, mapId);
  ContinueMessageExpansion(rq, pictureSource);
}

void ContinueMessageExpansion(MessageRequest& rq, PictureSourceReader pictureSource) {
  if (!rq.Expanding) return;
  TextFrameShare share;
  if (!ExpandInShare(*rq.Expanding, share, pictureSource)) return;
  std::string text = rq.Expanding->Take();
  rq.Expanding.reset();
  Deliver(rq, std::move(text));
}

void StartChoiceExpansion(ChoiceRequest& rq, std::vector<std::string> texts, int mapEventId,
                          int commonEventId, int mapId, PictureSourceReader pictureSource) {
  rq.Texts.clear();
  for (std::string& t : rq.ChoiceTexts) t.clear();
  ChoiceExpansion& e = rq.Expanding.emplace();
  e.Texts = std::move(texts);
  e.MapEventId = mapEventId;
  e.CommonEventId = commonEventId;
  e.MapId = mapId;
  ContinueChoiceExpansion(rq, pictureSource);
}

bool ContinueChoiceExpansion(ChoiceRequest& rq, PictureSourceReader pictureSource) {
  if (!rq.Expanding) return true;
  ChoiceExpansion& e = *rq.Expanding;
  TextFrameShare share;
  for (; e.Next < e.Texts.size(); ++e.Next) {
    std::string& text = e.Texts[e.Next];
    if (!e.Current) e.Current.emplace(std::move(text), e.MapEventId, e.CommonEventId, e.MapId);
    if (!ExpandInShare(*e.Current, share, pictureSource)) return false;
    text = WindowText(e.Current->Take());
    e.Current.reset();
  }
  DeliverChoiceTexts(rq, e.Texts);
  rq.Expanding.reset();
  return true;
}
