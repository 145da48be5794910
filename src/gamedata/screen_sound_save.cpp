// The screen-and-sound record's part of a save body. The writer always writes the newest
// layout; the reader follows the format of the save being read (SaveFormatVersion) and
// leaves a field alone when the format predates it. Every read checks the bytes left
// first: a read past the end sets the buffer's overrun flag and the reading stops there.
// Counts are checked against the bytes left before anything is sized by them.
#include <algorithm>

#include "foundation/save_buffer.h"
#include "foundation/text_encoding.h"
#include "gamedata/database.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_save.h"
#include "messages/message_table.h"
#include "platform/dx.h"

namespace {

constexpr size_t kMaxS16TextBytes = 32766;

SaveBufferState& B() { return SaveBuffer; }

// ---- Writing -------------------------------------------------------------------------

void WriteInts(std::initializer_list<int32_t> values) {
  for (int32_t v : values) B().WriteInt32(v);
}

void WriteS16(const std::string& text) {
  // Cut at a character boundary to what the two-byte count holds.
  size_t end = std::min(text.size(), kMaxS16TextBytes);
  while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  B().WriteInt16(static_cast<int16_t>(end + 1));
  B().Write(text.data(), end);
  B().WriteUInt8(0);
}

void WriteS32(const std::string& text) { B().WriteString(text); }

// The number as saved: numbers from the list's last ten entries on (or any number while
// the system database lacks the list) are written as played by file name.
int32_t SavedSoundNumber(int32_t number, int type) {
  const int limit = (SystemDatabase.TypeCount() > type ? SystemDatabase.DataCount(type) : -1) - 10;
  return number < limit ? number : -3;
}

template <typename T>
T Lookup(const std::map<int32_t, T>& m, int32_t key) {
  auto it = m.find(key);
  return it == m.end() ? T{} : it->second;
}

// ---- Reading -------------------------------------------------------------------------

bool Fail() {
  B().overrun = true;
  return false;
}

bool Ints(std::initializer_list<int32_t*> fields) {
  for (int32_t* f : fields)
    if (!B().ReadInt32(*f)) return false;
  return true;
}

bool Int(int& v) {
  int32_t x = 0;
  if (!B().ReadInt32(x)) return false;
  v = x;
  return true;
}

bool Short(int32_t& v) {
  int16_t x = 0;
  if (!B().ReadInt16(x)) return false;
  v = x;
  return true;
}

bool Byte(uint8_t& v) { return B().ReadUInt8(v); }

bool ByteSlot(int32_t& v) {
  uint8_t b = 0;
  if (!B().ReadUInt8(b)) return false;
  v = b;
  return true;
}

// A text in the game-data code page becomes UTF-8; upgrade brings the older code form of
// texts before format 125 to the current one.
std::string Converted(std::string text, bool upgrade) {
  if (!SaveTextIsUtf8) text = CodePageToUtf8KeepingEscapes(std::move(text), DataLocaleName());
  if (upgrade && SaveFormatVersion < 125) text = UpgradeOldTextCodes(text);
  return text;
}

bool S16(std::string& out, bool upgrade = false) {
  std::string text;
  if (!B().ReadShortString(text)) return false;
  out = Converted(std::move(text), upgrade);
  return true;
}

bool S32(std::string& out) {
  std::string text;
  if (!B().ReadString(text)) return false;
  out = Converted(std::move(text), false);
  return true;
}

// A count whose entries take at least entryBytes each must fit in the bytes left.
bool Count(int32_t& n, size_t entryBytes) {
  if (!B().ReadInt32(n)) return false;
  if (n < 0 || static_cast<uint64_t>(n) * entryBytes > B().Remaining()) return Fail();
  return true;
}

bool ReadTone(ToneRgb& rgb) {
  for (int16_t& c : rgb)
    if (!B().ReadInt16(c)) return false;
  return true;
}

bool ReadPartyGraphicTables(Game_ScreenSound& r) {
  int32_t tables = 0;
  if (!Count(tables, 4)) return false;
  r.PartyGraphicTables.assign(static_cast<size_t>(tables), {});
  const bool keyed = SaveFormatVersion >= 147;
  for (auto& table : r.PartyGraphicTables) {
    int32_t entries = 0;
    if (!Count(entries, keyed ? 8 : 4)) return false;
    for (int32_t i = 0; i < entries; ++i) {
      int32_t key = i;
      if (keyed && !B().ReadInt32(key)) return false;
      std::string text;
      if (!S32(text)) return false;
      table[key] = std::move(text);
    }
  }
  return true;
}

bool ReadBgsChannels(Game_ScreenSound& r) {
  SystemSlots& s = r.systemSlots;
  if (SaveFormatVersion < 147) {
    std::string name;
    int32_t volume = 0, frequency = 0, field3 = 0;
    if (!S16(name) || !Ints({&volume, &frequency, &field3})) return false;
    s.bgsFileNames[0] = name;
    s.bgsVolumes[0] = volume;
    r.BgsFrequencies[0] = frequency;
    r.BgsField3[0] = field3;
    return true;
  }
  int32_t count = 0;
  if (!Count(count, 4 + 2 + 16)) return false;
  s.bgsFileNames.clear();
  s.bgsVolumes.clear();
  r.BgsFrequencies.clear();
  r.BgsField3.clear();
  s.bgsPans.clear();
  for (int32_t i = 0; i < count; ++i) {
    int32_t channel = 0, volume = 0, frequency = 0, field3 = 0, pan = 0;
    std::string name;
    if (!B().ReadInt32(channel) || !S16(name) || !Ints({&volume, &frequency, &field3, &pan}))
      return false;
    s.bgsFileNames[channel] = name;
    s.bgsVolumes[channel] = volume;
    r.BgsFrequencies[channel] = frequency;
    r.BgsField3[channel] = field3;
    s.bgsPans[channel] = pan;
  }
  return true;
}

bool ReadTextDictionary(bool apply) {
  int32_t count = 0;
  if (!Count(count, 8)) return false;
  if (apply) TextDictionary.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::string key, value;
    if (!S32(key) || !S32(value)) return false;
    if (apply) TextDictionary[key] = value;
  }
  return true;
}

}  // namespace

bool Game_ScreenSound::WriteToSave() const {
  const SystemSlots& s = systemSlots;
  const auto& v = s.value;
  B().WriteUInt8(SpareByte1);
  B().WriteUInt8(SpareByte2);
  WriteInts({ElapsedSeconds, SpareInt1, SavedSoundNumber(BgmNumber, 1)});
  B().WriteInt32(static_cast<int32_t>(s.bgsNumbers.size()));
  for (const auto& [channel, number] : s.bgsNumbers) WriteInts({channel, SavedSoundNumber(number, 2)});
  B().Write(&QualityFactor, 4);
  B().WriteInt32(QualityMode);
  WriteInts({v[0], v[1], v[2], v[3], v[4], v[17], v[18], v[19], v[7]});
  for (const ToneRgb* rgb : {&ToneCurrent, &ToneTarget, &ToneStart})
    for (int16_t c : *rgb) B().WriteInt16(c);
  B().WriteInt16(ToneFramesLeft);
  B().WriteInt16(ToneFramesTotal);
  for (int16_t c : FlashColour) B().WriteInt16(c);
  B().WriteInt16(FlashFramesLeft);
  B().WriteInt16(FlashFramesTotal);
  WriteInts({messageFontSize, v[66], v[67], v[68], v[61], v[62], v[63], v[64], v[65]});
  B().WriteUInt8(MoveDuringEvents);
  B().WriteInt16(playerImageNumber);
  WriteInts({v[15], v[16]});
  for (int n : {5, 6, 40, 41}) B().WriteInt16(static_cast<int16_t>(v[static_cast<size_t>(n)]));
  WriteInts({v[9], v[11], v[10]});
  B().WriteUInt8(static_cast<uint8_t>(v[14]));
  WriteInts({ScrollMode, v[21], v[73], TransitionImageNumber, TransitionFrames});
  B().WriteUInt8(TransitionByImage);
  B().WriteInt32(static_cast<int32_t>(PartyGraphicNames.size()));
  for (const std::string& name : PartyGraphicNames) WriteS32(name);
  B().WriteInt32(static_cast<int32_t>(partyImageNumbers.size()));
  for (int32_t value : partyImageNumbers) B().WriteInt32(value);
  WriteInts({v[22], PanoramaFollow, FogFollow, v[59], v[60]});
  for (size_t i = 0; i < 3; ++i) WriteInts({s.keyboardKeys[i], s.padBits[i]});
  B().WriteInt16(static_cast<int16_t>(v[37]));
  WriteS16(s.messageTexts[0]);
  WriteS16(s.messageTexts[1]);
  WriteInts({v[28], v[100], v[101], v[102]});
  WriteS16(s.bgmFileName);
  WriteInts({v[95], BgmFrequency, BgmField3, v[93]});
  B().WriteInt32(static_cast<int32_t>(s.bgsNumbers.size()));
  for (const auto& entry : s.bgsNumbers) {
    const int32_t c = entry.first;
    B().WriteInt32(c);
    WriteS16(Lookup(s.bgsFileNames, c));
    WriteInts({Lookup(s.bgsVolumes, c), Lookup(BgsFrequencies, c), Lookup(BgsField3, c),
               Lookup(s.bgsPans, c)});
  }
  WriteS16(s.panoramaFileName);
  WriteS16(s.fogFileName);
  B().WriteUInt8(static_cast<uint8_t>(v[74]));
  B().WriteUInt8(PartyOption);
  WriteS16(SpareText1);
  WriteS16(SpareText3);
  WriteS16(SpareText2);
  WriteInts({v[49], v[42], v[50], v[23], v[121], v[123], v[125], v[122], v[127], v[129], v[130],
             v[131], v[132]});
  B().WriteUInt8(static_cast<uint8_t>(v[134]));
  B().WriteUInt8(static_cast<uint8_t>(v[135]));
  WriteInts({DrawRowSetting, EffectMode, EffectValue1, EffectValue2});
  for (const auto& channel : EffectChannels)
    for (int32_t e : channel) B().WriteInt32(e);
  WriteInts({MapEffectSetting, v[26], v[27], SavedLanguage});
  WriteS32(SpareText4);
  B().WriteInt32(static_cast<int32_t>(FontNames.size()));
  for (const std::string& name : FontNames) WriteS32(name);
  B().Write(LoadPartFlags.data(), LoadPartFlags.size());
  B().WriteInt32(v[146]);
  B().WriteInt32(static_cast<int32_t>(PartyGraphicTables.size()));
  for (const auto& table : PartyGraphicTables) {
    B().WriteInt32(static_cast<int32_t>(table.size()));
    for (const auto& [key, text] : table) {
      B().WriteInt32(key);
      WriteS32(text);
    }
  }
  B().WriteInt32(static_cast<int32_t>(TextDictionary.size()));
  for (const auto& [key, value] : TextDictionary) {
    WriteS32(key);
    WriteS32(value);
  }
  WriteInts({v[99], v[140], 1, StringPostponeMode});
  return true;
}

bool Game_ScreenSound::ReadFromSave(bool apply) {
  SystemSlots& s = systemSlots;
  auto& v = s.value;
  const int f = SaveFormatVersion;
  int32_t ignored = 0;
  if (!Byte(SpareByte1) || !Byte(SpareByte2) || !Int(ElapsedSeconds) || !Ints({&SpareInt1, &BgmNumber}))
    return false;
  if (f >= 147) {
    int32_t count = 0;
    if (!Count(count, 8)) return false;
    s.bgsNumbers.clear();
    for (int32_t i = 0; i < count; ++i) {
      int32_t channel = 0, number = 0;
      if (!Ints({&channel, &number})) return false;
      s.bgsNumbers[channel] = number;
    }
  } else {
    if (!B().ReadInt32(s.bgsNumbers[0])) return false;
  }
  // The quality factor and mode of the save are dropped: the running mode stays.
  float quality = 0;
  if (!B().Read(&quality, 4) || !B().ReadInt32(ignored)) return false;
  if (!Ints({&v[0], &v[1], &v[2], &v[3], &v[4], &v[17], &v[18], &v[19], &v[7]})) return false;
  if (!ReadTone(ToneCurrent) || !ReadTone(ToneTarget) || !ReadTone(ToneStart)) return false;
  if (!B().ReadInt16(ToneFramesLeft) || !B().ReadInt16(ToneFramesTotal)) return false;
  if (!ReadTone(FlashColour) || !B().ReadInt16(FlashFramesLeft) || !B().ReadInt16(FlashFramesTotal))
    return false;
  if (!Int(messageFontSize) || !Ints({&v[66], &v[67], &v[68], &v[61], &v[62], &v[63], &v[64], &v[65]}))
    return false;
  if (!Byte(MoveDuringEvents) || !B().ReadInt16(playerImageNumber)) return false;
  if (!Ints({&v[15], &v[16]})) return false;
  for (size_t n : {5u, 6u, 40u, 41u})
    if (!Short(v[n])) return false;
  if (!Ints({&v[9], &v[11], &v[10]}) || !ByteSlot(v[14])) return false;
  if (f <= 96 && !B().ReadInt32(ignored)) return false;
  if (!B().ReadInt32(ScrollMode)) return false;
  if (f >= 98 && !Ints({&v[21], &v[73]})) return false;
  if (f >= 100) {
    if (!Ints({&TransitionImageNumber, &TransitionFrames}) || !Byte(TransitionByImage)) return false;
    int32_t count = 0;
    if (!Count(count, 4)) return false;
    PartyGraphicNames.assign(static_cast<size_t>(count), {});
    for (std::string& name : PartyGraphicNames)
      if (!S32(name)) return false;
    if (!Count(count, 4)) return false;
    // Five party values, whatever the count says; extra entries are read and dropped.
    partyImageNumbers.resize(5);
    for (int32_t i = 0; i < count; ++i) {
      int32_t value = 0;
      if (!B().ReadInt32(value)) return false;
      if (i < 5) partyImageNumbers[static_cast<size_t>(i)] = value;
    }
    if (!Ints({&v[22], &PanoramaFollow, &FogFollow, &v[59], &v[60]})) return false;
  }
  if (f >= 101)
    for (size_t i = 0; i < 3; ++i)
      if (!Ints({&s.keyboardKeys[i], &s.padBits[i]})) return false;
  if (f >= 102 && !Short(v[37])) return false;
  if (f >= 103 && (!S16(s.messageTexts[0]) || !S16(s.messageTexts[1]))) return false;
  if (f >= 104 && !B().ReadInt32(v[28])) return false;
  if (f >= 106 && !Ints({&v[100], &v[101], &v[102]})) return false;
  if (f >= 108 && (!S16(s.bgmFileName) || !Ints({&v[95], &BgmFrequency, &BgmField3}))) return false;
  if (f >= 147 && !B().ReadInt32(v[93])) return false;
  if (f >= 108 && !ReadBgsChannels(*this)) return false;
  if (f >= 109) {
    if (!S16(s.panoramaFileName, true) || !S16(s.fogFileName, true) || !ByteSlot(v[74])) return false;
    if (apply) DxSetMouseVisible(v[74]);
  }
  if (f >= 110 && !Byte(PartyOption)) return false;
  if (f >= 119 && (!S16(SpareText1, true) || !S16(SpareText3, true) || !S16(SpareText2, true)))
    return false;
  const std::pair<int, size_t> since[] = {{121, 49}, {122, 42}, {124, 50}, {126, 23}, {128, 121},
                                          {129, 123}, {129, 125}, {130, 122}, {131, 127},
                                          {132, 129}, {132, 130}, {132, 131}, {132, 132}};
  for (const auto& [format, n] : since)
    if (f >= format && !B().ReadInt32(v[n])) return false;
  if (f >= 134 && !ByteSlot(v[134])) return false;
  if (f >= 136 && !ByteSlot(v[135])) return false;
  if (f >= 137) {
    if (!Ints({&DrawRowSetting, &EffectMode, &EffectValue1, &EffectValue2})) return false;
    for (auto& channel : EffectChannels)
      for (int32_t& e : channel)
        if (!B().ReadInt32(e)) return false;
    if (EffectMode != 0) EnsureScreenGraph();
  }
  if (f >= 138) {
    if (!Ints({&MapEffectSetting, &v[26], &v[27], &SavedLanguage})) return false;
    if (apply && SavedLanguage != -1) SystemLanguage = SavedLanguage <= 0 ? 0 : 1;
    if (!S32(SpareText4)) return false;
    int32_t count = 0;
    if (!Count(count, 4)) return false;
    // Five font slots, whatever the count says.
    for (int32_t i = 0; i < count; ++i) {
      std::string name;
      if (!S32(name)) return false;
      if (i < 5) FontNames[static_cast<size_t>(i)] = std::move(name);
    }
    for (size_t i = static_cast<size_t>(count); i < FontNames.size(); ++i) FontNames[i].clear();
  }
  if (f >= 141 && !B().Read(LoadPartFlags.data(), LoadPartFlags.size())) return false;
  if (f >= 142 && !B().ReadInt32(v[146])) return false;
  if (f >= 146 && !ReadPartyGraphicTables(*this)) return false;
  if (f >= 147) {
    if (!ReadTextDictionary(apply) || !B().ReadInt32(v[99])) return false;
    int32_t value140 = 0;
    if (f >= 151) {
      if (!B().ReadInt32(value140)) return false;
      if (apply) SystemValues.writeRecordValue(*this, 140, value140);
    }
    int32_t count = 0;
    if (!B().ReadInt32(count)) return false;
    if (count < 0) return Fail();
    // One value follows whatever the count says; further ones were never written.
    ExtraValues.assign(count > 0 ? 1 : 0, 0);
    if (count >= 1) {
      if (!B().ReadInt32(ExtraValues[0])) return false;
      if (apply) SystemValues.writeRecordValue(*this, 150, ExtraValues[0]);
    }
  }
  return true;
}
