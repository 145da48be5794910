#include "gamedata/string_variables.h"

#include "foundation/error_report.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_id.h"
#include "gamedata/variable_store_links.h"
#include "messages/message_table.h"
#include "platform/heap_warmup.h"

namespace {

void Report(const std::string& message, const std::string& detail, const std::string& location) {
  ReportError(true, message, detail, location);
}

std::string StoredAtText(int32_t id) {
  return FormatMessageText(GetMessageText(L"格納先 %d"), id);
}

}  // namespace

StringRead Game_Variables::GetStringVariable(int32_t id, Database* variableDatabase) {
  if (id >= 1500000 && id <= 1599999) {
    Report(GetMessageText(L"読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"),
           FormatProcessingLocation(false), "");
    return kStringVariableError;
  }
  if (id >= 3000000 && id <= 3999999) {
    const size_t n = static_cast<size_t>(id % 1000000);
    if (n < stringVariables.size()) return stringVariables[n];
    return std::string();
  }
  if (const VariableAddress at = DecodeVariableId(id); at.kind == VariableKind::kCommonSelf) {
    const int n = at.index;
    if (n < 5 || n > 9) return kStringVariableError;
    const size_t c = static_cast<size_t>(at.set);
    const size_t slot = static_cast<size_t>(n - 5);
    if (c < commonSelfStrings.size() && slot < commonSelfStrings[c].size()) return commonSelfStrings[c][slot];
    return {};
  }
  if (id >= 9900000 && id <= 9999999) return GetSystemString(id % 100000);
  if (id >= kUserDbFirst) {
    const DatabaseCell cell = DecomposeDatabaseId(id);
    if (!cell.valid) return kStringVariableError;
    if (id >= kVariableDbFirst && id <= kVariableDbLast && !variableDatabase) {
      if (GameDataVersion < 319 && VariableDatabase.DataCount(cell.type) <= cell.data)
        VariableDatabase.SetDataCount(cell.type, cell.data + 1);
    }
    return VariableStoreDatabase(id, variableDatabase).ReadString(cell.type, cell.data, cell.field);
  }
  if (id >= 9100000 && id <= 9179999 && id % 10 == 9) {
    const CharacterRef who{false, (id - 9100000) / 10};
    return MapVariables.characterExists(who) ? MapVariables.characterGraphic(who) : kStringVariableError;
  }
  if (id >= 9180000 && id <= 9189999 && id % 10 == 9) {
    const CharacterRef who{true, (id - 9180000) / 10};
    return MapVariables.characterExists(who) ? MapVariables.characterGraphic(who) : kStringVariableError;
  }
  return kStringVariableError;
}

namespace {

// A text moved into a slot brings its own memory and the slot's is let go, also where the
// text is short enough to live inside the string object (a move-assignment would copy it
// into the slot's memory and keep that).
void PutInSlot(std::string& slot, std::string&& text) { std::string(std::move(text)).swap(slot); }

// From this size on a copy's fresh memory is put in place before the copy (FaultInPages):
// taken a page at a time on first touch, the pages of a text of many megabytes cost more
// than copying it.
constexpr size_t kFaultInTextBytes = size_t{8} << 20;

// The text in memory of its own: a copy, its pages put in place first when it is long, or
// the moved text itself.
std::string OwnText(const std::string& text) {
  std::string copy;
  if (text.size() >= kFaultInTextBytes) {
    copy.reserve(text.size());
    FaultInPages(copy.data(), copy.capacity() + 1);
  }
  copy.assign(text);
  return copy;
}
std::string OwnText(std::string&& text) { return std::move(text); }

// A copied text is written into the slot's own memory where it fits and fills at least half
// of it: a long text set again over one of about its size touches no fresh memory. A much
// shorter text gets memory of its own size, so the slot does not keep a long text's room.
void PutInSlot(std::string& slot, const std::string& text) {
  if (text.size() <= slot.capacity() && text.size() >= slot.capacity() / 2) slot = text;
  else OwnText(text).swap(slot);
}

// The store of a text, copied from an lvalue or moved from a temporary into its slot.
template <typename Text>
void StoreText(Game_Variables& store, int32_t id, Text&& text, Database* variableDatabase) {
  store.mapOverride = -1;
  store.LogValWatchText(id, text);
  if (id >= 1500000 && id <= 1599999) {
    Report(GetMessageText(L"格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"),
           FormatProcessingLocation(false), "");
    return;
  }
  if (const VariableAddress at = DecodeVariableId(id); at.kind == VariableKind::kCommonSelf) {
    const int n = at.index;
    if (n < 5 || n > 9) {
      Report(GetMessageText(L"文字列をコモンセルフの整数域に代入しようとしました"),
             FormatProcessingLocation(false), StoredAtText(id));
      return;
    }
    const size_t c = static_cast<size_t>(at.set);
    const size_t slot = static_cast<size_t>(n - 5);
    auto& rows = store.commonSelfStrings;
    if (c < rows.size() && slot < rows[c].size()) {
      PutInSlot(rows[c][slot], std::forward<Text>(text));
      return;
    }
    if (text.empty()) return;  // a slot the rows lack reads empty already (see docs/departures.md)
    std::string kept = OwnText(std::forward<Text>(text));  // the text may lie in the rows that grow
    if (c >= rows.size()) rows.resize(c + 1);
    if (slot >= rows[c].size()) rows[c].resize(slot + 1);
    rows[c][slot] = std::move(kept);
    return;
  }
  if (id >= 3000000 && id <= 3999999) {
    const size_t n = static_cast<size_t>(id % 1000000);
    auto& strings = store.stringVariables;
    if (n < strings.size()) {
      PutInSlot(strings[n], std::forward<Text>(text));
      return;
    }
    if (text.empty()) return;  // a variable past the table reads empty already (see docs/departures.md)
    std::string kept = OwnText(std::forward<Text>(text));  // the text may lie in the table that grows
    strings.resize(n + 1);
    strings[n] = std::move(kept);
    return;
  }
  if (id >= 9900000 && id <= 9999999) {
    SetSystemString(id % 100000, text);
    return;
  }
  if (id >= 9100000 && id <= 9189999) {
    if (id % 10 != 9) return;
    const CharacterRef who{id > 9179999, id <= 9179999 ? (id - 9100000) / 10 : (id - 9180000) / 10};
    if (MapVariables.characterExists(who)) MapVariables.setCharacterGraphic(who, text);
    return;
  }
  const DatabaseCell cell = DecomposeDatabaseId(id);
  if (cell.valid) {
    Database& db = VariableStoreDatabase(id, variableDatabase);
    if (db.DataCount(cell.type) <= cell.data) db.SetDataCount(cell.type, cell.data + 1);
    if (!db.WriteString(cell.type, cell.data, cell.field, std::forward<Text>(text))) {
      const wchar_t* message =
          id <= kUserDbLast ? L"ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"
          : id <= kVariableDbLast ? L"可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました"
                                  : L"システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
      Report(GetMessageText(message), FormatProcessingLocation(false), StoredAtText(id));
    }
    return;
  }
  // The written text goes in as a value, never as part of the format.
  Report(FormatMessageText(
             GetMessageText(L"格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました"),
             id, text.c_str()),
         FormatProcessingLocation(false), "");
}

}  // namespace

void Game_Variables::SetStringVariable(int32_t id, const std::string& text, Database* variableDatabase) {
  StoreText(*this, id, text, variableDatabase);
}
void Game_Variables::SetStringVariable(int32_t id, std::string&& text, Database* variableDatabase) {
  StoreText(*this, id, std::move(text), variableDatabase);
}
