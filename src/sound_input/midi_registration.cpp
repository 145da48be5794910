// MIDI files handed to the MIDI player, and the report of the ones it refuses.
#include "foundation/error_report.h"
#include "foundation/text_encoding.h"
#include "messages/message_table.h"
#include "sound_input/ggs4.h"
#include "sound_input/sound_manager.h"

void SoundManager::AddMidi(int listId, const std::vector<uint8_t>& bytes, const std::string& name) {
  const std::string key = DataFolderName + name;
  // The player answers 1 for data it cannot play and then holds nothing under the id.
  if (Ggs4::Instance().AddListFromMemory(bytes.data(), bytes.size(), listId) != 1) {
    refusedMidi.erase(key);
    return;
  }
  if (!refusedMidi.insert(key).second) return;
  ReportError(true, GetMessageText(L"MIDI読み込みエラー"), name, "");
}
