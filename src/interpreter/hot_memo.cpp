// The hot loop's decoded lines kept between entries (interpreter/hot_memo.h).
#include "interpreter/hot_memo.h"

#include <algorithm>
#include <array>
#include <bit>

#include "foundation/game_files.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"

namespace {

// Edits of command lists in place, as announced (the pass's rewrites, a reload).
uint64_t& CommandListEdits() {
  static uint64_t edits = 0;
  return edits;
}


constexpr size_t kHotMemos = 8;

std::array<HotMemo, kHotMemos>& HotMemos() {
  static std::array<HotMemo, kHotMemos> memos;
  return memos;
}

// The sets themselves where they were, and each set a kept line points into.
bool SetsWhereTheyWere(const HotMemo& m) {
  const std::vector<std::vector<int32_t>>& sets = LiveVariables.variableSets;
  if (m.sets != sets.data() || m.setStorage.size() != sets.size()) return false;
  for (uint64_t used = m.usedSets; used != 0; used &= used - 1) {
    const size_t s = static_cast<size_t>(std::countr_zero(used));
    const size_t at = std::min(s, sets.size() - 1);  // bit 63 stands for the sets from 63 on
    for (size_t k = at; k < (s == 63 ? sets.size() : at + 1); ++k)
      if (m.setStorage[k].first != sets[k].data() || m.setStorage[k].second != sets[k].size()) return false;
  }
  return true;
}

// The common self rows where they were, and each row a kept line points into.
bool RowsWhereTheyWere(const HotMemo& m) {
  const std::vector<std::vector<int32_t>>& rows = LiveVariables.commonSelfVariables;
  if (m.selfRows != rows.data()) return false;
  for (const HotMemo::UsedRow& used : m.usedRows)
    if (used.row >= rows.size() || rows[used.row].data() != used.data || rows[used.row].size() != used.size)
      return false;
  return true;
}

bool MemoHolds(const HotMemo& m, const Game_EventInterpreter& in, const EventCommandList& list) {
  return m.run == in.runNumber && m.list == &list && m.size == list.size() && m.listEdits == CommandListEdits() &&
         m.testPlay == TestPlayFlag && m.decodedForms == DecodedGeneralFormsOn() && SetsWhereTheyWere(m) &&
         RowsWhereTheyWere(m);
}

// Makes `m` the memo of this run as things are now; its kept lines are stale from here on.
void RestartMemo(HotMemo& m, const Game_EventInterpreter& in, const EventCommandList& list) {
  m.run = in.runNumber;
  m.list = &list;
  m.size = list.size();
  m.listEdits = CommandListEdits();
  m.testPlay = TestPlayFlag;
  m.decodedForms = DecodedGeneralFormsOn();
  const std::vector<std::vector<int32_t>>& sets = LiveVariables.variableSets;
  m.sets = sets.data();
  m.setStorage.resize(sets.size());
  for (size_t s = 0; s < sets.size(); ++s) m.setStorage[s] = {sets[s].data(), sets[s].size()};
  m.usedSets = 0;
  m.selfRows = LiveVariables.commonSelfVariables.data();
  m.usedRows.clear();
  m.keepStamp = NextHotStamp();
  if (m.lines.size() < list.size()) m.lines.resize(list.size());
}

}  // namespace

HotMemo& MemoFor(const Game_EventInterpreter& in, const EventCommandList& list) {
  static uint64_t uses = 0;
  static HotMemo* last = nullptr;  // the memo of the last entry, most often this one's
  HotMemo* pick = last;
  if (!pick || pick->run != in.runNumber || pick->list != &list) {
    std::array<HotMemo, kHotMemos>& memos = HotMemos();
    pick = &memos[0];
    for (HotMemo& m : memos) {
      if (m.run == in.runNumber && m.list == &list) {
        pick = &m;
        break;
      }
      if (m.lastUse < pick->lastUse) pick = &m;
    }
    pick->lastUse = ++uses;
    last = pick;
  }
  if (!MemoHolds(*pick, in, list)) RestartMemo(*pick, in, list);
  return *pick;
}

namespace {

// Whether a place lies in the line or in a variable set's storage as the memo took it (the
// set is then marked used: the memo holds only while that set stays where it is).
bool KeptPlace(const void* place, const HotLine& h, HotMemo& m) {
  if (place == nullptr) return true;
  const auto* byte = static_cast<const unsigned char*>(place);
  const auto* lineStart = reinterpret_cast<const unsigned char*>(&h);
  if (byte >= lineStart && byte < lineStart + sizeof(HotLine)) return true;
  const auto* cell = static_cast<const int32_t*>(place);
  for (size_t s = 0; s < m.setStorage.size(); ++s) {
    const auto& [data, size] = m.setStorage[s];
    if (data && cell >= data && cell < data + size) {
      m.usedSets |= uint64_t{1} << std::min<size_t>(s, 63);
      return true;
    }
  }
  // A row of common self variables: one already marked, else found among the rows (a few
  // rows per memo; a list pointing into more is decoded again at each entry).
  for (const HotMemo::UsedRow& used : m.usedRows)
    if (cell >= used.data && cell < used.data + used.size) return true;
  constexpr size_t kMostRows = 8;
  const std::vector<std::vector<int32_t>>& rows = LiveVariables.commonSelfVariables;
  if (m.usedRows.size() >= kMostRows || rows.data() != m.selfRows) return false;
  for (size_t r = 0; r < rows.size(); ++r) {
    const int32_t* data = rows[r].data();
    if (data && cell >= data && cell < data + rows[r].size()) {
      m.usedRows.push_back({r, data, rows[r].size()});
      return true;
    }
  }
  return false;
}

}  // namespace

bool KeptBetweenEntries(const HotLine& h, HotMemo& m) {
  switch (h.kind) {
    case kHotXyCell:
    case kHotPlainXyCell:
      // The array itself is looked up again in each entry (arrayEntry).
      return KeptPlace(h.xy.number, h, m) && KeptPlace(h.xy.row, h, m) && KeptPlace(h.xy.column, h, m) &&
             KeptPlace(h.xy.read ? h.xy.target : h.xy.value, h, m);
    case kHotPlainVariable:
      return KeptPlace(h.plain.target, h, m) && KeptPlace(h.plain.a, h, m) && KeptPlace(h.plain.b, h, m);
    case kHotPlainCondition:
      for (int i = 0; i < h.condition.count; ++i)
        if (!KeptPlace(h.condition.left[i], h, m) || !KeptPlace(h.condition.right[i], h, m)) return false;
      return true;
    case kHotPrecomputedVariable:
      return KeptPlace(h.cells.target, h, m) && KeptPlace(h.cells.left, h, m) && KeptPlace(h.cells.right, h, m);
    case kHotLeafCall:
      return false;  // its cells lie in the callee's self variables too
    default:
      // The arithmetic forms and the one-comparison conditions keep their places as the
      // precomputed command does; the other kinds hold none.
      if (IsArithmeticKind(h.kind) || IsConditionKind(h.kind))
        return KeptPlace(h.cells.target, h, m) && KeptPlace(h.cells.left, h, m) && KeptPlace(h.cells.right, h, m);
      return true;
  }
}

uint64_t NextHotStamp() {
  static uint64_t stamp = 0;
  return ++stamp;
}

void ForgetKeptDecodings() { CommandListEdits() += 1; }
