// The sound manager over the real kit on the loopback device: what plays, at what volume
// and pan, frame by frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/error_report.h"
#include "foundation/foundation_startup.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/records.h"
#include "gamedata/system_slots.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "platform/dx_sound.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"
#include "support/game_state_fixture.h"
#include "support/sound_game_fixture.h"
#include "support/sound_samples.h"

using namespace soundtest;

namespace {

// BGM list 0 is a 1 s 300 Hz tone and 1 is a 500 Hz one at volume 50; BGS 0 is the 500 Hz tone at
// volume 80 and BGS 1 the 300 Hz one; SE 0 is a 0.1 s 700 Hz tone. The tests below rely on these
// rows, e.g. the SE's 0.1 s length and the BGS 0 volume of 80.
class SoundManagerTest : public SoundGameTest {
 protected:
  SoundManagerTest() : SoundGameTest("sound", 211) {}
  void AddSounds() override {
    Write("Data/music.wav", WavBytes(1, kRate, Sine(300, kRate, kRate)));
    Write("Data/wind.wav", WavBytes(1, kRate, Sine(500, kRate, kRate)));
    Write("Data/step.wav", WavBytes(1, kRate, Sine(700, kRate, kRate / 10)));
    Entry(1, 0, "music.wav");
    Entry(1, 1, "wind.wav", 50);
    Entry(2, 0, "wind.wav", 80);
    Entry(2, 1, "music.wav");
    Entry(3, 0, "step.wav");
  }
  // Writes the four fields of one list row: 0 the file name, 1 the volume, 2 the tempo, 3 field3;
  // zero defaults leave volume and tempo unset.
  void Entry(int type, int number, const std::string& file, int volume = 0, int tempo = 0, int field3 = 0) {
    SystemDatabase.WriteString(type, number, 0, file);
    SystemDatabase.WriteInt(type, number, 1, volume);
    SystemDatabase.WriteInt(type, number, 2, tempo);
    SystemDatabase.WriteInt(type, number, 3, field3);
  }
  // Each frame is one Update followed by kRate/60 samples of output, a sixtieth of a second, so
  // Update sees playback move on; 12 frames are 0.2 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      LiveSoundManager.Update();
      Render(kRate / 60);
    }
  }

};

// The entry volume is 0, yet lastBgmVolume reads 100; the kit volume that reaches the device
// differs by version, 100 at 210 and 250 at 211. Even with no fade, the first Update leaves the
// handle at volume 0 and only the second reaches the target.
TEST_F(SoundManagerTest, BgmVolumeByVersionAfterOneFrameAtZero) {
  struct Case {
    int16_t version;
    int kitVolume;
  } cases[] = {{210, 100}, {211, 250}};
  for (const Case& c : cases) {
    sm.ResetAll();
    sm.ResizeLists();
    version_ = c.version;
    sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
    int h = sm.currentBgmHandle;
    ASSERT_GT(h, 0);
    EXPECT_EQ(DxIsSoundPlaying(h), 1);
    sm.Update();
    EXPECT_EQ(DxGetSoundVolume(h), 0) << "fade 0 still gives one frame at 0";
    sm.Update();
    EXPECT_EQ(DxGetSoundVolume(h), c.kitVolume) << c.version;
    EXPECT_EQ(sm.lastBgmVolume, 100);
    EXPECT_EQ(LiveSystemSlots.bgmFileName, "music.wav");
  }
}

// The Play arguments used here are kind, number, fade or delay, start, channel and pan. Playing
// the number already playing keeps the handle: pan 200 only changes the pan and the position does
// not go back, while start 700 seeks to 700 ms and playback goes on.
TEST_F(SoundManagerTest, PlayingBgmTakesANewPanOrStartWithoutRestarting) {
  sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
  int h = sm.currentBgmHandle;
  Frames(10);
  int64_t at = DxGetSoundPositionMs(h);
  sm.Play(kSoundBgm, 0, 0, 0, 0, 200);
  EXPECT_EQ(sm.currentBgmHandle, h);
  EXPECT_EQ(sm.appliedPan[h], 200);
  EXPECT_GE(DxGetSoundPositionMs(h), at);
  sm.Play(kSoundBgm, 0, 0, 700, 0, 200);
  EXPECT_EQ(DxGetSoundPositionMs(h), 700);
  EXPECT_EQ(DxIsSoundPlaying(h), 1);
}

// SEandBGM works as two switches: value 2 lets BGM play, value 1 lets SE play, so 0 plays neither
// and 3 plays both. The BGM number is recorded even when BGM is muted.
TEST_F(SoundManagerTest, SeAndBgmSettingGatesPlaying) {
  struct Case {
    int setting;
    bool bgmPlays, sePlays;
  } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
  for (const Case& c : cases) {
    sm.ResetAll();
    sm.ResizeLists();
    GameIni.SEandBGM = c.setting;
    sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
    sm.Play(kSoundSe, 0, 0, 0, 0, 0);
    sm.Update();
    EXPECT_EQ(LiveSoundManager.music.BgmNumber, 0) << "the number is recorded either way";
    EXPECT_EQ(sm.currentBgmHandle != 0, c.bgmPlays) << c.setting;
    EXPECT_EQ(!sm.seQueue.empty(), c.sePlays) << c.setting;
  }
}

// Number 65535 stops the BGM, and a fade of -1 counts as 0. The fade total is the fade plus one
// frame, e.g. 5 gives 6. After fade + 2 frames (7 for a fade of 5) the old handle is cleared and
// no sound is left loaded.
TEST_F(SoundManagerTest, BgmStopFadesOutAndANegativeFadeCountsAsZero) {
  for (int fade : {-1, 0, 5}) {
    sm.ResetAll();
    sm.ResizeLists();
    sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
    Frames(2);
    sm.Play(kSoundBgm, 65535, fade, 0, 0, 0);
    EXPECT_EQ(LiveSoundManager.music.BgmNumber, -1);
    EXPECT_EQ(sm.bgmFadeFramesTotal, std::max(fade, 0) + 1);
    Frames(std::max(fade, 0) + 2);
    EXPECT_EQ(sm.previousBgmHandle, 0) << fade;
    EXPECT_EQ(DxLiveSoundCount(), 0) << fade;
  }
}

// Number -1 stops a BGS. On a named channel (2) it stops at once despite the 30-frame fade; on
// channel -1 every channel fades. After 10 of the 30 frames channel 3's volume lies between 0 and
// 200, and after 35 frames it has stopped.
TEST_F(SoundManagerTest, BgsStopOneChannelAtOnceEveryChannelFades) {
  sm.Play(kSoundBgs, 0, 0, 0, 2, 0);
  sm.Play(kSoundBgs, 1, 0, 0, 3, 0);
  int two = sm.bgsHandle[2], three = sm.bgsHandle[3];
  Frames(2);
  sm.Play(kSoundBgs, -1, 30, 0, 2, 0);
  EXPECT_NE(DxIsSoundPlaying(two), 1) << "channel 2 stops at once";
  EXPECT_EQ(DxIsSoundPlaying(three), 1);
  sm.Play(kSoundBgs, -1, 30, 0, -1, 0);
  Frames(10);
  EXPECT_EQ(DxIsSoundPlaying(three), 1) << "channel -1 fades";
  int mid = DxGetSoundVolume(three);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 200);
  Frames(25);
  EXPECT_NE(DxIsSoundPlaying(three), 1);
}

// lastBgmVolume is set to 33 only as a marker: replaying BGS 0 on channel 1 writes that channel's
// volume (80, from the BGS 0 row) and must not touch the BGM's.
TEST_F(SoundManagerTest, ReplayingABgsWritesItsOwnChannelVolume) {
  sm.lastBgmVolume = 33;
  sm.Play(kSoundBgs, 0, 0, 0, 1, 0);
  sm.Play(kSoundBgs, 0, 0, 0, 1, 50);
  EXPECT_EQ(sm.lastBgmVolume, 33);
  EXPECT_EQ(sm.lastBgsVolumes[1], 80);
}

// Argument 3 is a delay for an SE: Updates 0 to 9 leave it silent and the 11th starts it. Pan 255
// puts the sound on the right only, so channel 0 stays under 1e-3 and channel 1 goes above 0.01.
TEST_F(SoundManagerTest, SeDelayedTenFramesStartsWithItsPan) {
  sm.Play(kSoundSe, 0, 10, 0, 0, 255);
  int h = sm.handleByNumber[kSoundSe][0];
  for (int f = 0; f < 10; ++f) {
    sm.Update();
    EXPECT_NE(DxIsSoundPlaying(h), 1) << "frame " << f;
  }
  sm.Update();
  EXPECT_EQ(DxIsSoundPlaying(h), 1);
  std::vector<float> out = Render(2000);
  EXPECT_LT(Peak(Channel(out, 0), 500), 1e-3);
  EXPECT_GT(Peak(Channel(out, 1), 500), 0.01);
}

// For channels 1, -1 and 5, two plays of SE 0 give three live sounds: the loaded one and a copy
// per play. Twelve frames (0.2 s) outlast the 0.1 s effect, so both copies are deleted and the
// queue empties, leaving only the loaded sound.
TEST_F(SoundManagerTest, CopiesOnEveryOtherChannelAreDeletedAfterPlaying) {
  for (int channel : {1, -1, 5}) {
    sm.ResetAll();
    sm.ResizeLists();
    sm.Play(kSoundSe, 0, 0, 0, channel, 0);
    sm.Play(kSoundSe, 0, 0, 0, channel, 0);
    EXPECT_EQ(DxLiveSoundCount(), 3) << "the loaded sound and two copies";
    Frames(12);  // the effect lasts 0.1 s
    EXPECT_EQ(DxLiveSoundCount(), 1) << "only the loaded sound stays, channel " << channel;
    EXPECT_TRUE(sm.seQueue.empty());
  }
}

// Releasing the playing BGM is refused. ReleaseUnused frees the loaded but idle BGM 1 and SE 0
// while BGM 0 keeps its handle. Reset then frees every sound and shrinks the BGS tables to one
// channel, whose fade counter is -1.
TEST_F(SoundManagerTest, ReleaseUnusedKeepsWhatPlays) {
  sm.Play(kSoundBgm, 0, 0, 0, 0, 0);
  ASSERT_TRUE(sm.Load(kSoundSe, 0));
  ASSERT_TRUE(sm.Load(kSoundBgm, 1));
  Frames(1);
  EXPECT_FALSE(sm.Release(kSoundBgm, 0)) << "the playing BGM stays";
  sm.ReleaseUnused(false);
  EXPECT_NE(sm.handleByNumber[kSoundBgm][0], 0);
  EXPECT_EQ(sm.handleByNumber[kSoundBgm][1], 0);
  EXPECT_EQ(sm.handleByNumber[kSoundSe][0], 0);
  sm.Reset();
  EXPECT_EQ(DxLiveSoundCount(), 0);
  EXPECT_EQ(sm.bgsTargetVolume.size(), 1u);
  EXPECT_EQ(sm.bgsFadeFramesLeft.at(0), -1);
}

// A list name that climbs out with "../" fails to load and reports the parent-folder message; by
// name, the same path gives -1.
TEST_F(SoundManagerTest, PathsOutsideTheGameFolderAreRefused) {
  Entry(3, 1, "../../outside.wav");
  EXPECT_FALSE(sm.Load(kSoundSe, 1));
  EXPECT_NE(LastErrorText.find(GetMessageText(L"上位フォルダ(../)のファイルにはアクセスできません。")), std::string::npos);
  EXPECT_EQ(sm.PlayByName(kSoundSe, 0, 0, 100, 100, 0, 0, 0, "../../outside.wav"), -1);
}

// A name text holds the file on its first line, then volume, tempo and field 3, with "\r\n"
// accepted. An empty text, an unusable first line or a missing file gives -1. A success returns
// the ring number 2, just past the list's two BGM rows. Tempo 120 plays at kRate * 120 / 100. A
// name already playing returns -10 but still takes the new target volume of 60. For the BGS, with
// no tempo line the 90 argument lands in field 2. "INITIALIZE" returns -10 and frees every sound.
TEST_F(SoundManagerTest, PlayByNameTexts) {
  EXPECT_EQ(sm.PlayByName(kSoundBgm, 0, 0, 100, 100, 0, 0, 0, "x\nshort first line"), -1);
  EXPECT_EQ(sm.PlayByName(kSoundBgm, 0, 0, 100, 100, 0, 0, 0, ""), -1);
  EXPECT_EQ(sm.PlayByName(kSoundBgm, 0, 0, 100, 100, 0, 0, 0, "missing.wav"), -1);

  int n = sm.PlayByName(kSoundBgm, 0, 0, 100, 100, 0, 0, 0, "music.wav\r\n80\n120\n5000");
  ASSERT_EQ(n, 2);
  EXPECT_EQ(SystemDatabase.ReadInt(1, n, 1), 80);
  EXPECT_EQ(SystemDatabase.ReadInt(1, n, 2), 120);
  EXPECT_EQ(SystemDatabase.ReadInt(1, n, 3), 5000);
  sm.Play(kSoundBgm, n, 0, 0, 0, 0);
  EXPECT_EQ(sm.bgmTempo, 120);
  EXPECT_EQ(DxGetSoundFrequency(sm.currentBgmHandle), kRate * 120 / 100);
  EXPECT_EQ(sm.PlayByName(kSoundBgm, 0, 0, 60, 100, 0, 0, 0, "music.wav"), -10) << "already playing";
  EXPECT_EQ(sm.bgmTargetVolume, 60);

  int two = sm.PlayByName(kSoundBgs, 0, 0, 100, 90, 0, 0, 0, "wind.wav\n70");
  EXPECT_EQ(two, 2);
  EXPECT_EQ(SystemDatabase.ReadInt(2, two, 1), 70);
  EXPECT_EQ(SystemDatabase.ReadInt(2, two, 2), 90);

  EXPECT_EQ(sm.PlayByName(kSoundBgm, 0, 0, 100, 100, 0, 0, 0, "INITIALIZE"), -10);
  EXPECT_EQ(sm.currentBgmHandle, 0);
  EXPECT_EQ(DxLiveSoundCount(), 0);
}

// The SE ring starts after the list's two entries and holds ten numbers, 2 to 11, so the 11th name
// wraps to 2. Reusing 2 empties the entry before it, 11, while 2 holds the new name.
TEST_F(SoundManagerTest, TheEleventhNameReusesTheFirstRingEntry) {
  std::vector<int> numbers;
  for (int i = 0; i < 11; ++i) numbers.push_back(sm.PlayByName(kSoundSe, 0, 0, 100, 100, 0, 0, 0, "step.wav"));
  EXPECT_EQ(numbers[0], 2);  // the ring follows the game's two entries
  EXPECT_EQ(numbers[9], 11);
  EXPECT_EQ(numbers[10], 2);
  EXPECT_EQ(SystemDatabase.ReadString(3, 11, 0), "") << "the entry before the current one is emptied";
  EXPECT_EQ(SystemDatabase.ReadString(3, 2, 0), "step.wav");
}

// Only the end of the name decides: ".midi" and ".mid" set the MIDI flag and ".ogg" the Ogg flag,
// so "song.MID.ogg" counts as Ogg. Clearing listsScanned makes ScanSoundLists run again each
// round; every file holds the same four MIDI header bytes.
TEST_F(SoundManagerTest, MidiAndOggByTheNamesTail) {
  struct Case {
    const char* name;
    int midi, ogg;
  } cases[] = {{"song.midi", 1, 0}, {"song.MID.ogg", 0, 1}, {"song.mid", 1, 0}, {"song.ogg", 0, 1}};
  int i = 0;
  for (const Case& c : cases) {
    Entry(1, 1, c.name);
    sm.ResizeLists();
    sm.listsScanned = 0;
    Write(std::string("Data/") + c.name, {'M', 'T', 'h', 'd'});
    sm.ScanSoundLists();
    EXPECT_EQ(sm.midiFlags[1], c.midi) << c.name;
    EXPECT_EQ(sm.bgmOggFlags[1], c.ogg) << c.name;
    ++i;
  }
}

// Cases are BGM on channel 0, BGS on channel 1, and BGS stopped on channel -1 but played on
// channel 0. After an unfaded stop and two frames, playing the same name again must give a handle
// that actually plays.
TEST_F(SoundManagerTest, AFileStoppedAtOnceIsLoadedAgainByName) {
  struct Case {
    int kind, channel;
  } cases[] = {{kSoundBgm, 0}, {kSoundBgs, 1}, {kSoundBgs, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.channel);
    const int channel = std::max(c.channel, 0);
    auto playing = [&] { return c.kind == kSoundBgm ? sm.currentBgmHandle : sm.bgsHandle[channel]; };
    sm.Play(c.kind, sm.PlayByName(c.kind, 0, 0, 100, 100, 0, 0, channel, "wind.wav"), 0, 0, channel, 0);
    ASSERT_GT(playing(), 0);
    sm.Play(c.kind, -1, 0, 0, c.channel, 0);  // stopped with no fade
    Frames(2);
    sm.Play(c.kind, sm.PlayByName(c.kind, 0, 0, 100, 100, 0, 0, channel, "wind.wav"), 0, 0, channel, 0);
    ASSERT_GT(playing(), 0);
    EXPECT_EQ(DxIsSoundPlaying(playing()), 1) << "loaded again, not a deleted handle";
    sm.Play(c.kind, -1, 0, 0, c.channel, 0);
    Frames(2);
  }
}

// currentBgmIsMidi is set to 1 as a marker: a BGS refused for MIDI data must report and return -1
// without changing the BGM's MIDI state.
TEST_F(SoundManagerTest, AMidiBgsByNameIsRefusedAndLeavesMidiAlone) {
  Write("Data/song.mid", {'M', 'T', 'h', 'd'});
  sm.currentBgmIsMidi = 1;
  EXPECT_EQ(sm.PlayByName(kSoundBgs, 0, 0, 100, 100, 0, 0, 0, "song.mid"), -1);
  EXPECT_EQ(sm.currentBgmIsMidi, 1);
  EXPECT_NE(LastErrorText.find(GetMessageText(L"音声ファイル読み込みエラー  BGSにMIDIが設定されています")), std::string::npos);
}

// The digits after "LOOPSTART=" are read wherever the tag stands and stop at the first non-digit.
// LOOPLENGTH makes the end start + length, e.g. 1000 + 500 = 1500. Overflow saturates to
// INT32_MAX, both in the number and in the sum. A missing number or a cut tag stores nothing, read
// here as 0. Each case uses a fresh handle so earlier entries do not show through.
TEST_F(SoundManagerTest, LoopTagsSaturate) {
  struct Case {
    std::string text;
    int32_t start, end;
  } cases[] = {
      {"xxLOOPSTART=44100yy", 44100, 0},
      {"LOOPSTART=1000 LOOPLENGTH=500", 1000, 1500},
      {"LOOPSTART=99999999999999999999", INT32_MAX, 0},
      {"LOOPSTART=2000000000 LOOPLENGTH=2000000000", 2000000000, INT32_MAX},
      {"LOOPSTART=", 0, 0},
      {"LOOPSTAR", 0, 0},
  };
  int handle = 1;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
    sm.ReadLoopTags(handle, bytes);
    EXPECT_EQ(sm.loopStart.count(handle) ? sm.loopStart[handle] : 0, c.start) << c.text;
    EXPECT_EQ(sm.loopEnd.count(handle) ? sm.loopEnd[handle] : 0, c.end) << c.text;
    ++handle;
  }
}

// A 2 s tone carries a LOOPSTART=44100 comment. Rendering 500 samples past its end wraps to the
// loop start, so the position is expected at kRate + 500.
TEST_F(SoundManagerTest, OggLoopStartFromTheFileComments) {
  std::vector<float> tone(size_t(kRate) * 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * float(std::sin(i * 0.03));
  Write("Data/loop.ogg", OggVorbisBytes(1, kRate, tone, {"LOOPSTART=44100"}));
  Entry(1, 1, "loop.ogg");
  sm.Play(kSoundBgm, 1, 0, 0, 0, 0);
  int h = sm.currentBgmHandle;
  ASSERT_GT(h, 0);
  Render(2 * kRate + 500);
  EXPECT_EQ(DxGetSoundPositionSamples(h), kRate + 500);
}

// Every report of the sound manager comes in the game's language: in English no Japanese is
// left in the message or the detail.
TEST_F(SoundManagerTest, ReportsComeInEnglishInAnEnglishGame) {
  // Language 1 makes reports English. Each case checks that the first line of the report is the
  // message, that the detail appears somewhere in it, and that every byte is below 0x80 (plain
  // ASCII, so no Japanese is left).
  SystemLanguage = 1;
  Write("Data/tune.mid", {'M', 'T', 'h', 'd'});
  Write("Data/picture.png", {'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'});
  Write("Data/noise.wav", {'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'});
  struct Case {
    const char* what;
    std::function<void(SoundManager&)> act;
    const char* message;
    const char* detail;  // a part of the detail
  } cases[] = {
      {"empty name", [](SoundManager& m) { SystemDatabase.WriteString(3, 1, 0, ""); m.Load(kSoundSe, 1); },
       "Sound file read error", "System DB Type 3-1: Tried to read the file name, but it is empty."},
      {"missing file", [](SoundManager& m) { SystemDatabase.WriteString(3, 1, 0, "gone.wav"); m.Load(kSoundSe, 1); },
       "Sound file read error", "System DB Type 3-1:Data/gone.wav not found"},
      {"SE given a MIDI file",
       [](SoundManager& m) { SystemDatabase.WriteString(3, 1, 0, "tune.mid"); m.Load(kSoundSe, 1); },
       "Sound file read error  A MIDI file is set as SE", "tune.mid"},
      {"BGS given a MIDI file",
       [](SoundManager& m) { SystemDatabase.WriteString(2, 1, 0, "tune.mid"); m.Load(kSoundBgs, 1); },
       "Sound file read error  A MIDI file is set as BGS", "tune.mid"},
      {"BGS given a MIDI file by name",
       [](SoundManager& m) { m.PlayByName(kSoundBgs, 0, 0, 100, 100, 0, 0, 0, "tune.mid"); },
       "Sound file read error  A MIDI file is set as BGS", "tune.mid"},
      {"parent folder",
       [](SoundManager& m) { SystemDatabase.WriteString(3, 1, 0, "../../x.wav"); m.Load(kSoundSe, 1); },
       "Files in a parent folder (../) cannot be accessed.", "../../x.wav"},
      {"image file by name", [](SoundManager& m) { m.PlayByName(kSoundSe, 0, 0, 100, 100, 0, 0, 0, "picture.png"); },
       "Sound file read error  The game may be forced to close", "Sound: The file \"Data/picture.png\" may be an image file"},
      {"missing file by name", [](SoundManager& m) { m.PlayByName(kSoundSe, 0, 0, 100, 100, 0, 0, 0, "lost.wav"); },
       "Sound file read error", "Sound: File \"Data/lost.wav\" not found"},
      {"undecodable file", [](SoundManager& m) { SystemDatabase.WriteString(3, 1, 0, "noise.wav"); m.Load(kSoundSe, 1); },
       "Sound file read error", "Sound: The file \"Data/noise.wav\" was not recognized as a sound file"},
      {"undecodable file by name",
       [](SoundManager& m) { m.PlayByName(kSoundBgm, 0, 0, 100, 100, 0, 0, 0, "noise.wav"); },
       "Sound file read error", "Sound: The file \"Data/noise.wav\" was not recognized as a sound file"},
      {"missing MIDI of the list",
       [](SoundManager& m) {
         // The row is rewritten and listsScanned cleared so that ScanSoundLists runs again and
         // reports the missing list MIDI with its "[Init]" detail.
         SystemDatabase.WriteString(1, 1, 0, "lost.mid");
         m.ResizeLists();
         m.listsScanned = 0;
         m.ScanSoundLists();
       },
       "MIDI read error", "[Init] MIDI file Type1-1:lost.mid not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LastErrorText.clear();
    c.act(sm);
    EXPECT_EQ(LastErrorText.substr(0, LastErrorText.find('\n')), c.message);
    EXPECT_NE(LastErrorText.find(c.detail), std::string::npos) << LastErrorText;
    for (unsigned char byte : LastErrorText) ASSERT_LT(byte, 0x80) << LastErrorText;
  }
}

// The sound command as the interpreter runs it, over the same lists and files.
class SoundCommandTest : public SoundManagerTest {
 protected:
  // SetUp empties the variable store and gives set 0 at least ten slots, so variable 5 exists for
  // the commands that read it.
  static constexpr int32_t kVariable = 2000005;  // normal variable 5
  void SetUp() override {
    SoundManagerTest::SetUp();
    ResetVariableStore();
    if (LiveVariables.variableSets.empty()) LiveVariables.variableSets.resize(1);
    if (LiveVariables.variableSets[0].size() < 10) LiveVariables.variableSets[0].resize(10);
  }
  // Runs one command's handler as the dispatcher would.
  void Run(const std::vector<int32_t>& args, std::vector<std::string> strings = {}) {
    // Run builds a one-command list, starts the interpreter on it, points currentCommand at that
    // command and calls the handler registered for args[0] (140 for sound, 141 for speech). The
    // handler must return true.
    list_.assign(1, EventCommand{});
    list_[0].args = args;
    list_[0].strings = std::move(strings);
    in_.Start(list_, -1, -1, -1, -1);
    in_.line = 0;
    in_.currentCommand = &list_[0];
    EXPECT_TRUE(FindCommandRow(args[0]).handler(in_));
  }
  // The flag argument: operation, kind, number, and where the number comes from.
  static int32_t Flags(int operation, int kind, int number = 0, int source = 0) {
    // Operation sits in bits 0-3, kind from bit 4, the number's low 16 bits in bits 8-23 and the
    // source from bit 24. Flags(0, kSoundBgm, 65535) puts 0xFFFF in bits 8-23. In these tests,
    // source 1 reads the number from the variable in args[3] and source 2 takes the file name from
    // strings[0].
    return int32_t(uint32_t(operation) | uint32_t(kind) << 4 | (uint32_t(number) & 0xFFFF) << 8 | uint32_t(source) << 24);
  }
  EventCommandList list_;
  Game_EventInterpreter in_;
};

// Operation 0 plays. A variable holding -2 plays nothing and leaves the BGM running, while 65535
// stops it. args[9] selects the BGS channel, 2 here.
TEST_F(SoundCommandTest, PlaysAndStopsByNumberAndByVariable) {
  Run({140, Flags(0, kSoundBgm, 0)});
  const int h = sm.currentBgmHandle;
  ASSERT_GT(h, 0);
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, 0);
  // -2 from a variable plays nothing: the BGM goes on.
  SetVariable(kVariable, -2);
  Run({140, Flags(0, kSoundBgm, 0, 1), 0, kVariable});
  EXPECT_EQ(sm.currentBgmHandle, h);
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, 0);
  // 65535 is the stop.
  Run({140, Flags(0, kSoundBgm, 65535)});
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, -1);
  EXPECT_EQ(sm.currentBgmHandle, 0);
  // A BGS on the channel of argument 9.
  Run({140, Flags(0, kSoundBgs, 1), 0, 0, 0, 0, 0, 0, 0, 2});
  EXPECT_EQ(LiveSystemSlots.bgsNumbers[2], 1);
  EXPECT_GT(sm.bgsHandle[2], 0);
}

// Operation 2 releases: a variable holding -1 releases nothing and 0 releases SE 0. Operation 3
// releases every unused sound whatever the kind, and operation 1 preloads.
TEST_F(SoundCommandTest, ReleasesByVariableAndReleaseOfEverythingIgnoresTheKind) {
  ASSERT_TRUE(sm.Load(kSoundSe, 0));
  ASSERT_TRUE(sm.Load(kSoundBgm, 1));
  // A release by a variable holding -1 does nothing.
  SetVariable(kVariable, -1);
  Run({140, Flags(2, kSoundSe, 0, 1), 0, kVariable});
  EXPECT_NE(sm.handleByNumber[kSoundSe][0], 0);
  SetVariable(kVariable, 0);
  Run({140, Flags(2, kSoundSe, 0, 1), 0, kVariable});
  EXPECT_EQ(sm.handleByNumber[kSoundSe][0], 0);
  // Operation 3 under the BGS kind still releases the unused BGM.
  Run({140, Flags(3, kSoundBgs)});
  EXPECT_EQ(sm.handleByNumber[kSoundBgm][1], 0);
  // Preload by number.
  Run({140, Flags(1, kSoundSe, 0)});
  EXPECT_NE(sm.handleByNumber[kSoundSe][0], 0);
}

// Source 2 plays by file name, and args[5], 50, becomes the volume of the ring entry, whose number
// equals seListCount.
TEST_F(SoundCommandTest, PlaysAnEffectByFileName) {
  Run({140, Flags(0, kSoundSe, 0, 2), 0, 0, 0, 50, 0, 0, 0}, {"step.wav"});
  ASSERT_EQ(sm.seQueue.size(), 1u);
  const int ring = GameRuntimeSettings.seListCount;
  EXPECT_EQ(SystemDatabase.ReadString(3, ring, 0), "step.wav");
  EXPECT_EQ(SystemDatabase.ReadInt(3, ring, 1), 50);
  Frames(1);
  EXPECT_EQ(DxIsSoundPlaying(sm.seQueue[0].handle), 1);
  // "INITIALIZE" stops everything and plays nothing.
  Run({140, Flags(0, kSoundBgm, 0, 2)}, {"INITIALIZE"});
  EXPECT_EQ(sm.currentBgmHandle, 0);
}

// A name with folder separators: a backslash (the editor's) or a slash finds the file.
TEST_F(SoundCommandTest, NamesWithFolderSeparatorsFindTheirFile) {
  // The file sits in a subfolder of Data; a backslash and a slash in the name must both find it,
  // play it and report nothing.
  Write("Data/SE/decide.wav", WavBytes(1, kRate, Sine(700, kRate, kRate / 10)));
  for (const char* name : {"SE\\decide.wav", "SE/decide.wav"}) {
    SCOPED_TRACE(name);
    LastErrorText.clear();
    sm.seQueue.clear();
    Run({140, Flags(0, kSoundSe, 0, 2), 0, 0, 0, 100, 0, 0, 0}, {name});
    EXPECT_EQ(LastErrorText, "");
    ASSERT_EQ(sm.seQueue.size(), 1u);
    Frames(1);
    EXPECT_EQ(DxIsSoundPlaying(sm.seQueue[0].handle), 1);
  }
}

// Command 141 runs no speech and only reports that the feature is gone.
TEST_F(SoundCommandTest, TheRetiredSpeechCommandReports) {
  LastErrorText.clear();
  Run({141});
  const std::string message =
      GetMessageText(L"【合成音声】＜エラー＞ FENX RPGエディターVer2.00より、合成音声機能は使用できなくなりました。");
  EXPECT_NE(LastErrorText.find(message), std::string::npos) << LastErrorText;
}

}  // namespace
