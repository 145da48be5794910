// MIDI BGMs whose data the MIDI player refuses, through the sound manager on the loopback
// device: reported once by name (the error log holds every report), silent, and the valid
// ones still play. The device plays about 0.4 s of sound queued ahead; a change is heard
// after that.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_report.h"
#include "gamedata/screen_sound.h"
#include "messages/message_table.h"
#include "sound_input/ggs4.h"
#include "sound_input/sound_manager.h"
#include "support/midi_fixtures.h"
#include "support/sound_samples.h"

using namespace soundtest;

namespace {

// The same file cut inside its track: the track's length claims more than follows.
std::vector<uint8_t> CutSmf() {
  std::vector<uint8_t> smf = OneNoteSmf(69, 8);
  smf.resize(smf.size() - 6);
  return smf;
}

// Every report of the error log, as "message|detail".
std::vector<std::string> Reports() {
  std::ifstream in(ErrorLogPath(), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::vector<std::string> reports;
  for (size_t i = 0; i + 3 < lines.size(); ++i) {
    if (lines[i + 3] != "--------------------") continue;
    reports.push_back(lines[i] + "|" + lines[i + 1]);
    i += 3;
  }
  return reports;
}

class MidiRefusalTest : public MidiSoundGameTest {
 protected:
  MidiRefusalTest() : MidiSoundGameTest("midi_refusal", 231) {}
  void AddSounds() override {
    Write("Data/good.mid", OneNoteSmf(69, 8));
    Write("Data/bad.mid", CutSmf());
    SystemDatabase.WriteString(1, 0, 0, "good.mid");
    SystemDatabase.WriteString(1, 1, 0, "bad.mid");
  }
  // Loudest sample of the frames after `n` updates.
  float Heard(int n) {
    float peak = 0;
    for (int i = 0; i < n; ++i) {
      sm.Update();
      peak = std::max(peak, Peak(Render(kRate / 60)));
    }
    return peak;
  }
  static std::string BadReport() { return std::string(GetMessageText(L"MIDI読み込みエラー")) + "|bad.mid"; }
};

TEST_F(MidiRefusalTest, ARefusedFileIsReportedOnceAndPlaysSilence) {
  sm.Play(kSoundBgm, 0, 0, 0, 0, 0);  // the list scan hands both files to the player
  EXPECT_EQ(Reports(), std::vector<std::string>{BadReport()});
  EXPECT_EQ(sm.midiFlags[1], 1) << "still a MIDI BGM";
  EXPECT_GT(Heard(40), 0.01f) << "a valid MIDI BGM plays";

  // The refused one ends the song that played and plays nothing, without a second report.
  sm.Play(kSoundBgm, 1, 0, 0, 0, 0);
  Heard(30);
  EXPECT_LT(Heard(20), 1e-4f);
  EXPECT_FALSE(Ggs4::Instance().Playing());
  sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
  sm.Play(kSoundBgm, 1, 0, 0, 0, 0);
  EXPECT_EQ(Reports().size(), 1u);

  // By name as well: the same file is not reported again, another refused one is.
  Write("Data/worse.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0x01, 0xE0});
  for (const char* name : {"good", "bad.mid", "worse.mid", "good", "worse.mid"}) {
    if (std::string(name) == "good") {  // a list BGM: not the file just played
      sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
      EXPECT_GT(Heard(40), 0.01f);
      continue;
    }
    int n = sm.PlayByName(kSoundBgm, 0, 0, 100, 100, 0, 0, 0, name);
    ASSERT_GE(n, 0) << name;
    sm.Play(kSoundBgm, n, 0, 0, 0, 0);
    Heard(30);
    EXPECT_LT(Heard(20), 1e-4f) << name;
  }
  EXPECT_EQ(Reports(), (std::vector<std::string>{
                           BadReport(), std::string(GetMessageText(L"MIDI読み込みエラー")) + "|worse.mid"}));

  // A valid file by name in a ring entry that held refused data plays.
  GameRuntimeSettings.soundListExtras[0] = 0;
  int n = sm.PlayByName(kSoundBgm, 0, 0, 100, 100, 0, 0, 0, "good.mid");
  ASSERT_GE(n, 0);
  sm.Play(kSoundBgm, n, 0, 0, 0, 0);
  EXPECT_GT(Heard(40), 0.01f);
  EXPECT_EQ(Reports().size(), 2u);
}

}  // namespace
