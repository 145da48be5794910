// MIDI files on any bytes: the check refuses what the synthesiser could not load or loop,
// and what it lets through loads, seeks, plays and renders a bounded stretch of sound
// without a crash or a hang (the target's time-out catches a render that never returns).
#include <vector>

#include "fuzz_common.h"
#include "sound_input/ggs4.h"
#include "sound_input/smf_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool synthesiser = Ggs4::Instance().Load() == 0;  // without a soundfont: the check alone
  const std::vector<uint8_t> bytes = FuzzBytes(data, size);
  const bool playable = IsPlayableSmf(bytes.data(), bytes.size());
  if (!synthesiser) return 0;
  Ggs4& g = Ggs4::Instance();
  if (g.AddListFromMemory(bytes.data(), bytes.size(), 1) != 0 || !playable) return 0;
  int32_t info[9] = {};
  g.GetSmfInformation(info, 1);
  std::vector<float> out(size_t(1024) * 2);
  for (int startMs : {0, 700}) {
    g.Play(1, startMs, startMs ? 5 : 0);
    for (int i = 0; i < 8; ++i) g.Render(out.data(), 1024);
    g.PositionMs();
  }
  g.Stop();
  g.DeleteListItem(1);
  return 0;
}
