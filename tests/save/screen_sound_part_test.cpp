// The screen-and-sound record: its defaults, its part of a save (round trip, older
// formats, damaged bodies) and what copies of it share.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/save_buffer.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_values.h"
#include "platform/dx.h"
#include "display/screen.h"
#include "map/game_map.h"
#include "map/map_units.h"
#include "messages/message_table.h"
#include "save/screen_sound_part.h"
#include "sound_input/sound_manager.h"
#include "scene/system_value_effects.h"
#include "support/game_state_fixture.h"

namespace {

// A body written by hand, item by item.
struct Body {
  // The body as built so far; every helper appends to its end, so items land in the order the
  // calls are chained.
  std::vector<uint8_t> bytes;
  template <typename T>
  Body& Put(T v) {
    // Appends the sizeof v bytes of the value's own representation, in the machine's byte order,
    // and returns the body so calls can chain.
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
    return *this;
  }
  Body& U8(uint8_t v) { return Put(v); }
  Body& I16(int16_t v) { return Put(v); }
  Body& I32(int32_t v) { return Put(v); }
  Body& I32s(std::initializer_list<int32_t> vs) {
    for (int32_t v : vs) I32(v);
    return *this;
  }
  Body& I16s(std::initializer_list<int16_t> vs) {
    for (int16_t v : vs) I16(v);
    return *this;
  }
  // Writes a text with a 16-bit length that counts the closing zero, then the characters and that
  // zero: "m26" becomes length 4, three characters and one zero byte.
  Body& S16(const std::string& t) {
    I16(static_cast<int16_t>(t.size() + 1));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return U8(0);
  }
  // The same layout with a 32-bit length, so "party" takes four length bytes holding 6, then five
  // characters and a zero.
  Body& S32(const std::string& t) {
    I32(static_cast<int32_t>(t.size() + 1));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return U8(0);
  }
};

// A body of an older format up to and including the items of that format.
Body OldBody(int format) {
  // Every format shares these opening items. The branches below add or drop items so that the 96,
  // 97 and 146 bodies each end exactly where a reader of that format stops, which their cases
  // check against the buffer position.
  Body b;
  // The third 32-bit item here is where the sound-number test reads the saved BGM number, at byte
  // offset 2 + 8.
  b.U8(1).U8(2).I32s({7, 8, 3});
  b.I32(4);  // one BGS number: channel 0's
  b.Put(0.5f).I32(2);
  b.I32s({10, 11, 12, 13, 14, 15, 16, 17, 18});
  b.I16s({-100, 50, 0, 1, 2, 3, 4, 5, 6}).I16s({5, 9});
  b.I16s({255, 0, 0}).I16s({1, 31});
  b.I32s({22, 3, 1, 2, 4, 5, 6, 1, 200});
  b.U8(1).I16(36).I32s({16, 5});
  b.I16s({320, 137, 150, 400}).I32s({120, 1000000, 1}).U8(1);
  // Only formats up to 96 carry these four bytes; the 96 case still expects the scroll mode to
  // read 3, so a reader has to skip them.
  if (format <= 96) b.I32(0x5eadbeef);
  b.I32(3);  // scroll mode
  // Values 21 and 73 exist from format 98 on, so the 96 and 97 cases expect both slots to stay 0.
  if (format >= 98) b.I32s({21, 73});
  // Formats below 100 end here; the overrun test appends its own format 100 items to OldBody(99).
  if (format < 100) return b;
  b.I32s({9, 40}).U8(1);
  b.I32(1).S32("party");
  // The count says six, yet the 146 case expects partyImageNumbers to be {1, 2, 3, 4, 5}.
  b.I32(6).I32s({1, 2, 3, 4, 5, 6});  // six party values: five are kept
  b.I32s({2, 1, 1, 59, 60});
  b.I32s({130, 16, 131, 32, 132, 64}).I16(3);
  b.S16("m26").S16("m27").I32(28).I32s({90, 80, 70});
  b.S16("bgm.ogg").I32s({95, 110, 1500});
  b.S16("rain.ogg").I32s({60, 120, 2000});  // channel 0 of formats 108 to 146, no pan
  b.S16("pano.png").S16("fog.png").U8(0).U8(0);
  b.S16("t1").S16("t3").S16("t2");
  b.I32s({49, 2, 50, 7, 121, 1, 6, 1, 1, 90, 80, 5, -5});
  b.U8(0).U8(1);
  b.I32s({1, 0, 0, 0});
  // The 146 case expects EffectChannels[1][11] to be 23, the last of these 24 values.
  for (int i = 0; i < 24; ++i) b.I32(i);
  b.I32s({2, 11, 12, 5}).S32("t4");
  // Two font names against the five font slots of format 146: the case expects FontNames[1] to be
  // "Mincho" and FontNames[4] to stay empty.
  b.I32(2).S32("Gothic").S32("Mincho");
  // 272 bytes alternating 0 and 1; the 146 case expects inputEnables[0] to be 0 and
  // inputEnables[1] to be 1.
  for (int i = 0; i < 272; ++i) b.U8(i % 2);
  b.I32(0);
  b.I32(1).I32(2).S32("zero").S32("one");  // format 146: entries keyed by their index
  return b;
}

// Points the shared save buffer at the bytes and sets the format and UTF-8 globals before reading
// into the copy's groups. With apply true, the later tests see the language, dictionary, cursor
// and postpone mode change in the running game; with false only the copy is filled. The result is
// false when the body runs short.
bool ReadBody(ScreenSoundCopy& rec, std::vector<uint8_t>& bytes, int format, bool apply = false) {
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  SaveFormatVersion = format;
  SaveTextIsUtf8 = 1;
  return ReadScreenSoundPart(rec.Groups(), apply);
}

// Writes the record twice: a counting pass with countOnly set measures the size, then a real pass
// fills a vector of exactly that size. If the passes disagreed, the real pass would run past the
// end or leave a gap, which the check below reports. The buffer is reset on return so the next
// read starts clean.
std::vector<uint8_t> Written(const ScreenSoundCopy& rec) {
  SaveBuffer.Reset();
  SaveBuffer.countOnly = true;
  rec.Write();
  std::vector<uint8_t> bytes(SaveBuffer.position);
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  rec.Write();
  EXPECT_EQ(SaveBuffer.position, bytes.size()) << "both passes advance alike";
  SaveBuffer.Reset();
  return bytes;
}

// SetUp gives the database three types with 30 entries each in types 1 and 2, the baseline that
// the sound-number cases vary. TearDown restores the current save format, so a case that lowers it
// cannot leak into the next test.
class ScreenSoundTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    SystemDatabase.SetTypeCount(3);
    SystemDatabase.SetDataCount(1, 30);
    SystemDatabase.SetDataCount(2, 30);
  }
  void TearDown() override {
    SaveBuffer.Reset();
    SaveFormatVersion = kCurrentSaveFormatVersion;
    GameStateTest::TearDown();
  }
};

TEST_F(ScreenSoundTest, DefaultsFollowTheScreenAndTheGameData) {
  struct Case {
    int width, version, fontSize, choiceValue;
  // The layout follows the screen size (the basic settings' default): min(w, h) / 30.
  } cases[] = {{320, 300, 12, 10}, {640, 300, 22, 16}, {800, 229, 28, -999}};
  // Each case builds its record after setting the screen width and game data version, because the
  // defaults checked follow them: width 320 gives font size 12, and width 640 gives 22.
  for (const Case& c : cases) {
    ScreenWidth = c.width;
    GameDataVersion = c.version;
    Game_ScreenSound rec;
    SystemSlots slots;
    EXPECT_EQ(rec.messageFontSize, c.fontSize) << c.width;
    EXPECT_EQ(slots.value[26], c.choiceValue) << c.version;
    // Writing 5 into system value 26 sticks only from game data version 230 on; at version 229 the
    // slot keeps -999.
    WriteSystemValue({rec, slots}, 26, 5);
    EXPECT_EQ(slots.value[26], c.version >= 230 ? 5 : -999) << "writable from 230 on";
  }
  ScreenWidth = 640;
  SystemSlots fresh;
  EXPECT_TRUE(fresh.bgsNumbers.empty());
  EXPECT_TRUE(fresh.bgsPans.empty());
  EXPECT_EQ(PlayingMusic{}.BgmNumber, -1);
  // With the width at 640, slots 100 to 102 start at 100, slot 5 at 320 and slot 41 at 400.
  for (size_t n : {100u, 101u, 102u}) EXPECT_EQ(fresh.value[n], 100);
  EXPECT_EQ(fresh.value[5], 320);
  EXPECT_EQ(fresh.value[41], 400);
}

TEST_F(ScreenSoundTest, EverySavedFieldComesBackAndUnsavedOnesStay) {
  // Fields are set across every group, so the rewrite at the end can show that nothing saved is
  // lost or changed.
  ScreenSoundCopy rec;
  rec.shared.SpareByte1 = 9;
  rec.shared.ElapsedSeconds = 1234;
  rec.music.BgmNumber = 3;
  rec.music.BgmFrequency = 120;
  rec.slots.bgsNumbers = {{0, 2}, {5, 7}};
  rec.slots.bgsFileNames[5] = "wind.ogg";
  rec.slots.bgsPans[5] = -40;
  rec.music.BgsField3[5] = 777;
  rec.tone.ToneCurrent = {-100, 50, 0};
  rec.tone.ToneFramesLeft = 4;
  rec.tone.FlashColour = {255, 128, 0};
  rec.transition = {11, 45, 1};
  rec.shared.PartyGraphicNames = {"a", "b"};
  // A negative key and an empty table check that both survive the round trip.
  rec.shared.PartyGraphicTables = {{{3, "three"}, {-1, "minus"}}, {}};
  rec.shared.partyImageNumbers = {1, 2, 3, 4, 5};
  rec.slots.messageTexts[1] = "日本語";
  rec.shared.SpareText3 = "spare";
  rec.effects.EffectChannels[1][11] = 99;
  rec.shared.SavedLanguage = 1;
  rec.fonts.FontNames[4] = "Sans";
  rec.inputEnables[271] = 0;
  rec.slots.value[131] = -777;
  rec.slots.keyboardKeys[2] = 150;
  TextDictionary = {{"key", "value"}};
  std::vector<uint8_t> bytes = Written(rec);

  ScreenSoundCopy back;
  // Set before the read; the check below expects it to stay 2, so a load does not overwrite the
  // running quality mode.
  back.shared.QualityMode = 2;
  ASSERT_TRUE(ReadBody(back, bytes, kCurrentSaveFormatVersion, true));
  // The reader has to consume exactly the bytes the writer produced, no more and no fewer.
  EXPECT_EQ(SaveBuffer.position, bytes.size());
  EXPECT_EQ(back.shared.QualityMode, 2) << "the running quality mode survives a load";
  EXPECT_EQ(back.slots.bgsFileNames[5], "wind.ogg");
  EXPECT_EQ(back.music.BgsField3[5], 777);
  EXPECT_EQ(back.shared.PartyGraphicTables[0][-1], "minus");
  EXPECT_EQ(TextDictionary.at("key"), "value");
  // Brought back into line with the original only so that the rewrite can be compared byte for
  // byte.
  back.shared.QualityMode = rec.shared.QualityMode;
  EXPECT_EQ(Written(back), bytes) << "nothing saved is lost or changed";
}

TEST_F(ScreenSoundTest, OlderFormatsReadWhatTheyHold) {
  {  // 96: four obsolete bytes before the scroll mode
    std::vector<uint8_t> bytes = OldBody(96).bytes;
    ScreenSoundCopy rec;
    ASSERT_TRUE(ReadBody(rec, bytes, 96));
    EXPECT_EQ(SaveBuffer.position, bytes.size());
    EXPECT_EQ(rec.map.ScrollMode, 3);
    EXPECT_EQ(rec.slots.value[21], 0);
    EXPECT_EQ(rec.tone.ToneCurrent, (ToneRgb{-100, 50, 0}));
    EXPECT_EQ(rec.tone.FlashFramesTotal, 31);
    EXPECT_EQ(rec.slots.bgsNumbers.at(0), 4);
    // Format 96 has no transition items, so the frames keep their default of 20.
    EXPECT_EQ(rec.transition.frames, 20) << "not in this format";
  }
  {  // 97: neither those bytes nor values 21 and 73
    std::vector<uint8_t> bytes = OldBody(97).bytes;
    ScreenSoundCopy rec;
    ASSERT_TRUE(ReadBody(rec, bytes, 97));
    EXPECT_EQ(SaveBuffer.position, bytes.size());
    EXPECT_EQ(rec.map.ScrollMode, 3);
    EXPECT_EQ(rec.slots.value[73], 0);
  }
  {  // 146: one BGS channel without a pan, tables keyed by index, five font and party slots
    std::vector<uint8_t> bytes = OldBody(146).bytes;
    ScreenSoundCopy rec;
    ASSERT_TRUE(ReadBody(rec, bytes, 146));
    EXPECT_EQ(SaveBuffer.position, bytes.size());
    const SystemSlots& s = rec.slots;
    EXPECT_EQ(s.bgsNumbers.at(0), 4);
    EXPECT_EQ(s.bgsFileNames.at(0), "rain.ogg");
    EXPECT_EQ(s.bgsVolumes.at(0), 60);
    EXPECT_EQ(rec.music.BgsFrequencies.at(0), 120);
    EXPECT_EQ(rec.music.BgsField3.at(0), 2000);
    EXPECT_TRUE(s.bgsPans.empty());
    EXPECT_EQ(rec.shared.partyImageNumbers, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rec.fonts.FontNames[1], "Mincho");
    EXPECT_EQ(rec.fonts.FontNames[4], "");
    ASSERT_EQ(rec.shared.PartyGraphicTables.size(), 1u);
    EXPECT_EQ(rec.shared.PartyGraphicTables[0].at(1), "one");
    EXPECT_EQ(rec.shared.SpareText3, "t3");
    EXPECT_EQ(s.value[132], -5);
    EXPECT_EQ(rec.effects.EffectChannels[1][11], 23);
    EXPECT_EQ(rec.inputEnables[1], 1);
    EXPECT_EQ(rec.inputEnables[0], 0);
  }
}

TEST_F(ScreenSoundTest, SoundNumbersPastTheListAreSavedAsPlayedByName) {
  struct Case {
    int types, count, number, saved;
  } cases[] = {{3, 30, 19, 19}, {3, 30, 20, -3}, {3, 30, -1, -1}, {1, 30, -1, -3}, {3, 5, -1, -3}};
  for (const Case& c : cases) {
    SystemDatabase.SetTypeCount(c.types);
    if (c.types > 1) SystemDatabase.SetDataCount(1, c.count);
    ScreenSoundCopy rec;
    rec.music.BgmNumber = c.number;
    std::vector<uint8_t> bytes = Written(rec);
    int32_t saved = 0;
    // The saved BGM number sits after the two leading bytes and two 32-bit items. Traced cases:
    // with 3 types and 30 entries in type 1, 19 is saved as 19 but 20 as -3; -1 stays -1 there,
    // yet becomes -3 with one type or with five entries.
    std::memcpy(&saved, bytes.data() + 2 + 8, 4);
    EXPECT_EQ(saved, c.saved) << c.types << " " << c.count << " " << c.number;
  }
}

TEST_F(ScreenSoundTest, SavedLanguageAndTheDictionaryChangeTheGameOnlyWhenApplied) {
  struct Case {
    int32_t saved;
    int language;
  } cases[] = {{5, 1}, {-2, 0}, {-1, 1}};
  // The language is 1 before each read. A saved 5 applies as language 1, -2 as 0, and -1 leaves it
  // at 1; the applied read also leaves the dictionary empty.
  for (const Case& c : cases) {
    ScreenSoundCopy rec;
    rec.shared.SavedLanguage = c.saved;
    rec.slots.value[74] = 0;
    std::vector<uint8_t> bytes = Written(rec);
    SystemLanguage = 1;
    TextDictionary = {{"kept", "x"}};
    ScreenSoundCopy snapshot;
    ASSERT_TRUE(ReadBody(snapshot, bytes, kCurrentSaveFormatVersion, false));
    EXPECT_EQ(SystemLanguage, 1) << "a snapshot read leaves the language";
    EXPECT_EQ(TextDictionary.size(), 1u) << "and the dictionary";
    ScreenSoundCopy live;
    ASSERT_TRUE(ReadBody(live, bytes, kCurrentSaveFormatVersion, true));
    EXPECT_EQ(SystemLanguage, c.language) << c.saved;
    EXPECT_TRUE(TextDictionary.empty());
  }
  // Restores the language global that the cases changed.
  SystemLanguage = 0;
}

// The saved mouse-cursor visibility is shown when the save is read into the game only; a
// snapshot read leaves the cursor as it is.
TEST_F(ScreenSoundTest, TheSavedMouseCursorIsShownOnlyWhenApplied) {
  struct Case {
    int32_t saved;
    int before;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    ScreenSoundCopy rec;
    rec.slots.value[74] = c.saved;
    std::vector<uint8_t> bytes = Written(rec);
    DxSetMouseVisible(c.before);
    ScreenSoundCopy snapshot;
    ASSERT_TRUE(ReadBody(snapshot, bytes, kCurrentSaveFormatVersion, false));
    EXPECT_EQ(DxGetMouseVisible(), c.before) << "a snapshot read leaves the cursor";
    ScreenSoundCopy live;
    ASSERT_TRUE(ReadBody(live, bytes, kCurrentSaveFormatVersion, true));
    EXPECT_EQ(DxGetMouseVisible(), c.saved);
  }
  // Leaves the cursor shown after the cases.
  DxSetMouseVisible(1);
}

// The screen-copy setting and the string postpone mode go through their system-variable
// writes (clamps and all) only when the save is read into the game.
TEST_F(ScreenSoundTest, ScreenCopyAndPostponeModeAreWrittenOnlyWhenApplied) {
  ScreenSoundCopy rec;
  // Slot 140's unsaved default is flipped with 1 - value, so the saved value differs from what a
  // fresh copy holds, whether the default is 0 or 1.
  const int32_t unsaved = SystemSlots().value[140];
  rec.slots.value[140] = 1 - unsaved;
  // The postpone mode is a game global taken when the part is written; clearing it after writing
  // lets the reads below show whether the load sets it back.
  StringPostponeMode = 1;
  std::vector<uint8_t> bytes = Written(rec);
  StringPostponeMode = 0;

  ScreenSoundCopy snapshot;
  ASSERT_TRUE(ReadBody(snapshot, bytes, kCurrentSaveFormatVersion, false));
  EXPECT_EQ(snapshot.slots.value[140], unsaved);
  EXPECT_EQ(StringPostponeMode, 0);

  ScreenSoundCopy applied;
  ASSERT_TRUE(ReadBody(applied, bytes, kCurrentSaveFormatVersion, true));
  EXPECT_EQ(applied.slots.value[140], 1 - unsaved);
  EXPECT_EQ(StringPostponeMode, 1);
  StringPostponeMode = 0;
}

TEST_F(ScreenSoundTest, DamagedBodiesStopWithTheOverrunFlag) {
  ScreenSoundCopy rec;
  rec.shared.PartyGraphicNames = {"x"};
  rec.fonts.FontNames[0] = "font";
  const std::vector<uint8_t> whole = Written(rec);
  // Cuts at the start, one byte in, forty bytes in, halfway and one byte short; each read has to
  // fail and set the overrun flag.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{40}, whole.size() / 2, whole.size() - 1}) {
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    ScreenSoundCopy back;
    EXPECT_FALSE(ReadBody(back, bytes, kCurrentSaveFormatVersion)) << cut;
    EXPECT_TRUE(SaveBuffer.overrun) << cut;
  }
  // A count far past the bytes left is refused before anything is sized by it.
  Body huge = OldBody(99);
  // Appends the format 100 items up to the party name count, then a count of 0x7fffffff where
  // OldBody writes 1.
  huge.I32s({9, 40}).U8(1).I32(0x7fffffff);
  ScreenSoundCopy back;
  EXPECT_FALSE(ReadBody(back, huge.bytes, 100));
  EXPECT_TRUE(SaveBuffer.overrun);
  // The names list stays empty, so nothing was added before the count was refused.
  EXPECT_TRUE(back.shared.PartyGraphicNames.empty());
}

TEST_F(ScreenSoundTest, CopiesShareNoKitHandles) {
  ScreenCaptures live;
  // Handles 5 and 6 on the live object; the copy below has to get -1 for both while still carrying
  // the capture request.
  live.handles.MapCaptureImage = 5;
  live.handles.ScreenGraph = 6;
  live.RequestMapCapture();
  {
    ScreenCaptures copy(live);
    EXPECT_EQ(copy.MapCaptureRequested, 1);
    EXPECT_EQ(copy.handles.MapCaptureImage, -1);
    EXPECT_EQ(copy.handles.ScreenGraph, -1);
  }
  // Assigning a default-built object clears the request flag yet leaves the handles the target
  // already held.
  live = ScreenCaptures{};
  EXPECT_EQ(live.MapCaptureRequested, 0);
  EXPECT_EQ(live.handles.MapCaptureImage, 5) << "an assignment keeps the target's own handles";
  live.handles.MapCaptureImage = live.handles.ScreenGraph = -1;
}

TEST_F(ScreenSoundTest, ASnapshotCarriesTheMusicThatPlaysAndTheBodyLeavesOutTheReloadsMusic) {
  LiveSoundManager.music.BgmNumber = 2;
  LiveSoundManager.music.BgsField3[1] = 9;
  LiveSoundManager.music.savedMusic.bgm.number = 5;
  ScreenSoundCopy copy;
  // CopyFromLive takes the playing music, including the saved music, into the snapshot.
  copy.CopyFromLive();
  EXPECT_EQ(copy.music.BgmNumber, 2);
  EXPECT_EQ(copy.music.BgsField3.at(1), 9);
  EXPECT_EQ(copy.music.savedMusic.bgm.number, 5);
  ScreenSoundCopy without = copy;
  without.music.savedMusic = SavedMusic{};
  // Clearing savedMusic changes nothing in the bytes, so the saved music is not part of the body.
  EXPECT_EQ(Written(copy), Written(without));

  // A game reset clears the BGM number to -1, empties the BGS map and restores a default saved
  // music.
  ResetGameState();
  EXPECT_EQ(LiveSoundManager.music.BgmNumber, -1);
  EXPECT_TRUE(LiveSoundManager.music.BgsField3.empty());
  EXPECT_EQ(LiveSoundManager.music.savedMusic.bgm.number, SavedSound{}.number) << "a reset game restores no old music";
}

// Each owner's group of the part: a snapshot copies it from the live game, the part written
// from the copy and read back into the game brings it back, and a game reset clears it.
TEST_F(ScreenSoundTest, EachOwnersGroupGoesThroughASnapshotAndAResetClearsIt) {
  struct Case {
    const char* name;
    int32_t value;
    void (*set)(int32_t);
    int32_t (*live)();
  } cases[] = {
      {"move during events", 1, [](int32_t v) { GameMap.motion.SetMoveDuringEvents(v != 0); },
       [] { return int32_t{GameMap.motion.MoveDuringEvents}; }},
      {"scroll lock", 2, [](int32_t v) { GameMap.motion.LockScroll(v); }, [] { return GameMap.motion.ScrollMode; }},
      {"panorama parallax", 5, [](int32_t v) { GameMap.motion.PanoramaFollow = v; },
       [] { return GameMap.motion.PanoramaFollow; }},
      {"fog parallax", -3, [](int32_t v) { GameMap.motion.FogFollow = v; }, [] { return GameMap.motion.FogFollow; }},
      {"effect mode", 1, [](int32_t v) { Screen.mapEffects.EffectMode = v; }, [] { return Screen.mapEffects.EffectMode; }},
      {"effect timer", 7, [](int32_t v) { Screen.mapEffects.EffectChannels[0][10] = v; },
       [] { return Screen.mapEffects.EffectChannels[0][10]; }},
      {"tile layers through the mask", 1, [](int32_t v) { Screen.mapEffects.SetMapEffectSetting(v != 0); },
       [] { return Screen.mapEffects.MapEffectSetting; }},
  };
  // Each case changes one live value through its setter, snapshots and writes the part, resets the
  // game, then reads the bytes back applied into the live groups. The assert on the start value
  // keeps a case from passing when its chosen value equals the reset default.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGameState();
    const int32_t start = c.live();
    ASSERT_NE(start, c.value);
    c.set(c.value);
    ScreenSoundCopy snapshot;
    snapshot.CopyFromLive();
    std::vector<uint8_t> bytes = Written(snapshot);
    ResetGameState();
    EXPECT_EQ(c.live(), start) << "a reset clears it";
    // Read without ReadBody because the target is the live groups rather than a copy; the format
    // version stays the current one the fixture keeps.
    SaveBuffer.Reset();
    SaveBuffer.Attach(bytes.data(), bytes.size());
    SaveTextIsUtf8 = 1;
    ASSERT_TRUE(ReadScreenSoundPart(LiveScreenSoundGroups(), true));
    EXPECT_EQ(c.live(), c.value) << "an applied load brings it back";
  }
}

// Tone is bounded at -255 from below, flash at 510 for 2^40, frames at 32766 for one past the
// int32 maximum, and transitions at 0 from below.
TEST_F(ScreenSoundTest, OperandClamps) {
  EXPECT_EQ(ClampTone(-1000), -255);
  EXPECT_EQ(ClampFlash(int64_t{1} << 40), 510);
  EXPECT_EQ(ClampFrames(int64_t{2147483647} + 1), 32766);
  EXPECT_EQ(ClampTransition(-5), 0);
}

}  // namespace

namespace {

// The same dictionary, however its entries were added, saves to the same bytes, in the
// order of its keys.
TEST_F(ScreenSoundTest, TheTextDictionarySavesInTheOrderOfItsKeys) {
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back(std::string("k").append(std::to_string(i)));
  ScreenSoundCopy rec;
  TextDictionary.clear();
  for (const std::string& key : keys) TextDictionary[key] = "v" + key;
  const std::vector<uint8_t> forward = Written(rec);
  TextDictionary = {};
  // The second fill runs in reverse order after reserve(1000), which changes how the container
  // lays out its entries, yet it has to give the same bytes.
  TextDictionary.reserve(1000);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) TextDictionary[*key] = "v" + *key;
  EXPECT_EQ(Written(rec), forward);

  TextDictionary = {{"b", "2"}, {"a", "1"}};
  const std::vector<uint8_t> bytes = Written(rec);
  const std::string text(bytes.begin(), bytes.end());
  // Each key follows a 32-bit length of 2 (one character and its closing zero, low byte first);
  // "a" has to come before "b" though "b" was listed first.
  const std::string a("\x02\0\0\0a", 5), b("\x02\0\0\0b", 5);
  ASSERT_NE(text.find(a), std::string::npos);
  EXPECT_LT(text.find(a), text.find(b));
  TextDictionary.clear();
}

}  // namespace
