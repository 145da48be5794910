// The shared screen-and-sound record's pieces of a save body (save/screen_sound_part.h
// composes the part). The writer writes the newest layout; the reader follows the format of
// the save being read and leaves a field alone when the format predates it. A read past the
// end sets the buffer's overrun flag and the reading stops there; counts are checked against
// the bytes left before anything is sized by them.
#include "gamedata/screen_sound_save.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/save_buffer.h"
#include "foundation/save_sync.h"
#include "foundation/text_encoding.h"
#include "gamedata/database.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_save.h"
#include "messages/message_table.h"
#include "platform/dx.h"

namespace {

constexpr size_t kMaxS16TextBytes = 32766;

// A text in the game-data code page becomes UTF-8; upgrade brings the older code form of
// texts before format 125 to the current one.
std::string Converted(std::string text, bool upgrade) {
  if (!SaveTextIsUtf8) text = CodePageToUtf8KeepingEscapes(std::move(text), DataLocaleName());
  if (upgrade && SaveFormatVersion < 125) text = UpgradeOldTextCodes(text);
  return text;
}

}  // namespace

void SyncSaveShortText(SaveSync& s, std::string& text, bool upgrade) {
  if (s.Writing()) {
    size_t end = std::min(text.size(), kMaxS16TextBytes);
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    std::string fitted = text.substr(0, end);
    s.ShortText(fitted);
    return;
  }
  std::string read;
  s.ShortText(read);
  if (s.Ok()) text = Converted(std::move(read), upgrade);
}

void SyncSaveText(SaveSync& s, std::string& text, bool upgrade) {
  if (s.Writing()) {
    s.Text(text);
    return;
  }
  std::string read;
  s.Text(read);
  if (s.Ok()) text = Converted(std::move(read), upgrade);
}

namespace {

void ShortText(SaveSync& s, std::string& text, bool upgrade = false) { SyncSaveShortText(s, text, upgrade); }
void Text(SaveSync& s, std::string& text) { SyncSaveText(s, text); }

void Slots(SaveSync& s, SystemSlots& slots, std::initializer_list<size_t> numbers) {
  for (size_t n : numbers) s.Field(slots.value[n]);
}

// The dictionary in the order of its keys, so that the same state always saves to the same
// bytes; a read takes the entries in any order.
void SyncTextDictionary(SaveSync& s, bool apply) {
  int32_t count = static_cast<int32_t>(TextDictionary.size());
  if (!s.Count(count, 8)) return;
  if (s.Writing()) {
    std::vector<const std::pair<const std::string, std::string>*> sorted;
    sorted.reserve(TextDictionary.size());
    for (const auto& entry : TextDictionary) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* entry : sorted) {
      std::string key = entry->first, value = entry->second;
      Text(s, key);
      Text(s, value);
    }
    return;
  }
  if (apply) TextDictionary.clear();
  for (int32_t i = 0; i < count && s.Ok(); ++i) {
    std::string key, value;
    Text(s, key);
    Text(s, value);
    if (apply && s.Ok()) TextDictionary[key] = value;
  }
}

}  // namespace

// ---- The pieces, in the order the save holds them ---------------------------------------

void SyncClock(SaveSync& s, Game_ScreenSound& r) {
  s.Fields(r.SpareByte1, r.SpareByte2, r.ElapsedSeconds, r.SpareInt1);
}

void SyncQuality(SaveSync& s, Game_ScreenSound& r) {
  s.Dropped(r.QualityFactor);
  s.Dropped<int32_t>(r.QualityMode);
}

void SyncWindowLayout(SaveSync& s, SystemSlots& slots) { Slots(s, slots, {0, 1, 2, 3, 4, 17, 18, 19, 7}); }

void SyncFontSizeAndLayers(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots) {
  s.Field(r.messageFontSize);
  Slots(s, slots, {66, 67, 68, 61, 62, 63, 64, 65});
}

void SyncPartyValueAndWindows(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots) {
  s.Field(r.playerImageNumber);
  Slots(s, slots, {15, 16});
  for (size_t n : {5u, 6u, 40u, 41u}) s.AsInt16(slots.value[n]);
  Slots(s, slots, {9, 11, 10});
  s.AsByte(slots.value[14]);
  if (s.Before(97)) s.Dropped<int32_t>(0);
}

void SyncWindowValues(SaveSync& s, SystemSlots& slots) {
  if (s.Since(98)) Slots(s, slots, {21, 73});
}

void SyncPartyPictures(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots) {
  int32_t count = static_cast<int32_t>(r.PartyGraphicNames.size());
  if (!s.Count(count, 4)) return;
  if (s.Reading()) r.PartyGraphicNames.assign(static_cast<size_t>(count), {});
  for (std::string& name : r.PartyGraphicNames) Text(s, name);
  count = static_cast<int32_t>(r.partyImageNumbers.size());
  if (!s.Count(count, 4)) return;
  // Five party values, whatever the count says; extra entries are read and dropped.
  if (s.Reading()) r.partyImageNumbers.resize(5);
  for (int32_t i = 0; i < count; ++i) {
    int32_t value = s.Writing() ? r.partyImageNumbers[static_cast<size_t>(i)] : 0;
    s.Field(value);
    if (s.Reading() && s.Ok() && i < 5) r.partyImageNumbers[static_cast<size_t>(i)] = value;
  }
  s.Field(slots.value[22]);
}

void SyncKeyInputValues(SaveSync& s, SystemSlots& slots) { Slots(s, slots, {59, 60}); }

void SyncKeysAndTexts(SaveSync& s, SystemSlots& slots) {
  if (s.Since(101))
    for (size_t i = 0; i < 3; ++i) s.Fields(slots.keyboardKeys[i], slots.padBits[i]);
  if (s.Since(102)) s.AsInt16(slots.value[37]);
  if (s.Since(103)) {
    ShortText(s, slots.messageTexts[0]);
    ShortText(s, slots.messageTexts[1]);
  }
  if (s.Since(104)) s.Field(slots.value[28]);
  if (s.Since(106)) Slots(s, slots, {100, 101, 102});
}

void SyncLayersAndValues(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots, bool apply) {
  if (s.Since(109)) {
    ShortText(s, slots.panoramaFileName, true);
    ShortText(s, slots.fogFileName, true);
    s.AsByte(slots.value[74]);
    // Only a load changes the live cursor; a snapshot read (a single value of a save file)
    // leaves it (see docs/departures.md).
    if (s.Reading() && apply && s.Ok()) DxSetMouseVisible(slots.value[74]);
  }
  if (s.Since(110)) s.Field(r.PartyOption);
  if (s.Since(119)) {
    ShortText(s, r.SpareText1, true);
    ShortText(s, r.SpareText3, true);
    ShortText(s, r.SpareText2, true);
  }
  const std::pair<int, size_t> since[] = {{121, 49}, {122, 42}, {124, 50}, {126, 23}, {128, 121},
                                          {129, 123}, {129, 125}, {130, 122}, {131, 127},
                                          {132, 129}, {132, 130}, {132, 131}, {132, 132}};
  for (const auto& [format, n] : since)
    if (s.Since(format)) s.Field(slots.value[n]);
  if (s.Since(134)) s.AsByte(slots.value[134]);
  if (s.Since(136)) s.AsByte(slots.value[135]);
}

void SyncDrawRowSetting(SaveSync& s, Game_ScreenSound& r) { s.Field(r.DrawRowSetting); }

void SyncLanguage(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots, bool apply) {
  s.Fields(slots.value[26], slots.value[27], r.SavedLanguage);
  // Only a load switches the language, as the cursor above (see docs/departures.md).
  if (s.Reading() && apply && s.Ok() && r.SavedLanguage != -1) SystemLanguage = r.SavedLanguage <= 0 ? 0 : 1;
  Text(s, r.SpareText4);
}

void SyncPadKind(SaveSync& s, SystemSlots& slots) { s.Field(slots.value[146]); }

void SyncPartyGraphicTables(SaveSync& s, Game_ScreenSound& r) {
  int32_t tables = static_cast<int32_t>(r.PartyGraphicTables.size());
  if (!s.Count(tables, 4)) return;
  if (s.Reading()) r.PartyGraphicTables.assign(static_cast<size_t>(tables), {});
  for (auto& table : r.PartyGraphicTables) {
    int32_t entries = static_cast<int32_t>(table.size());
    if (!s.Count(entries, s.Since(147) ? 8 : 4)) return;
    auto at = table.begin();
    for (int32_t i = 0; i < entries; ++i) {
      int32_t key = s.Writing() ? at->first : i;
      std::string text = s.Writing() ? (at++)->second : std::string();
      if (s.Since(147)) s.Field(key);
      Text(s, text);
      if (s.Reading() && s.Ok()) table[key] = std::move(text);
    }
  }
}

void SyncNewestValues(SaveSync& s, Game_ScreenSound& r, SystemSlots& slots, bool apply) {
  SyncTextDictionary(s, apply);
  s.Field(slots.value[99]);
  if (s.Since(151)) {
    int32_t value140 = slots.value[140];
    s.Field(value140);
    if (s.Reading() && apply && s.Ok()) SystemValues.writeRecordValue({r, slots}, 140, value140);
  }
  // One value follows whatever the count says; further ones were never written.
  int32_t count = 1;
  s.Field(count);
  if (s.Reading() && s.Ok() && count < 0) s.Refuse();
  if (s.Reading() && s.Ok()) r.ExtraValues.assign(count > 0 ? 1 : 0, 0);
  if (count < 1 || !s.Ok()) return;
  int32_t value = StringPostponeMode;
  s.Field(value);
  if (s.Writing() || !s.Ok()) return;
  r.ExtraValues[0] = value;
  if (apply) SystemValues.writeRecordValue({r, slots}, 150, value);
}
