/*
 * Orders a frame's characters for drawing. Build puts each character's code into one of three
 * group row maps, keyed by its feet's screen row in rowUnit steps and wrapped modulo M_. A
 * character whose key is negative or beyond a bound set by its cell height goes to the leading or
 * trailing set instead. Clear is then called over and over as a cursor through groups 0, 1 and 2.
 * Each call answers one code, kRowEnd or a tile-row marker at the end of each row, and kOrderEnd
 * at the very end. Build must come first, since it sets the cursor and sizes that Clear reads.
 */
#include "map/draw_rows.h"

#include <algorithm>

CharacterDrawRows::CharacterDrawRows(int B) : chipSetting(B) {
  // A chip-size setting without its own unit gets one that keeps a row key per unit
  // and at least one row key per chip.
  rowUnit = B == 48 ? 8 : std::max(1, B / 8);
}

int CharacterDrawRows::RowKey(int z, bool neverNegative) const {
  // Division truncates toward zero, so only z <= -rowUnit gives a negative key, and % keeps that
  // sign. With rowUnit 4 and M_ 40, z 170 gives 2 and z -8 gives -2.
  int q = z / rowUnit;
  if (neverNegative) q = std::max(q, 0);
  if (M_ <= 0) return q;
  return q % M_;
}

int CharacterDrawRows::TrailingBound(const DrawRowCharacter& c) const {
  return (c.cellHeight / std::max(1, chipSetting) + R_) * P_;
}

void CharacterDrawRows::Build(const DrawRowInput& in, int C, int V, int H, bool loopVertical) {
  cursorRow = cursorItem = cursorGroup = 0;
  leadingSet.clear();
  trailingSet.clear();
  for (auto& g : groupRows) g.clear();
  C_ = std::max(1, C);
  V_ = V;
  H_ = std::max(1, H);
  loop_ = loopVertical;
  P_ = std::max(1, chipSetting / rowUnit);
  M_ = P_ * (H_ + 1);
  // For example, with chip 32, rowUnit 4, view 480 and map height 10, M_ is 8 * 11 + 2 * 8 = 104.
  if (H_ <= V_ / C_) M_ += 2 * (C_ / rowUnit);
  R_ = V_ / C_ + 2;
  auto enterEvent = [&](const DrawRowCharacter& e, int group) {
    const int k = RowKey(e.screenZ, false);
    if (k < 0)
      leadingSet[k].push_back(e.code);
    else if (k > TrailingBound(e))
      trailingSet[k].push_back(e.code);
    else
      groupRows[group][k].push_back(e.code);
  };
  // Codes within one row are drawn in the order they are entered: through events, then solid
  // events, then the party last-to-first, then the player, then above-others events.
  for (const auto& e : in.events)
    if (e.through && !e.aboveOthers) enterEvent(e, 0);
  for (const auto& e : in.events)
    if (!e.through && !e.aboveOthers) enterEvent(e, 1);
  const int g = in.player.aboveOthers ? 2 : in.player.through ? 0 : 1;
  for (int m = static_cast<int>(in.party.size()) - 1; m >= 0; --m) {
    const DrawRowCharacter& p = in.party[static_cast<size_t>(m)];
    const int k = RowKey(p.screenZ, true);
    if (k > TrailingBound(p))
      trailingSet[k].push_back(p.code);
    else
      groupRows[g][k].push_back(p.code);
  }
  groupRows[g][RowKey(in.player.screenZ, true)].push_back(in.player.code);
  for (const auto& e : in.events)
    if (e.aboveOthers) enterEvent(e, 2);
}

int32_t CharacterDrawRows::Clear(int32_t top) {
  // This is the number of row keys walked per group; for example, (15 + 30) * 32 / 4 gives 360.
  // After group 2 every call answers kOrderEnd.
  const int L = (V_ / C_ + 30) * C_ / rowUnit;
  if (cursorRow >= L) {
    if (cursorGroup >= 2) return kOrderEnd;
    ++cursorGroup;
    cursorRow = cursorItem = 0;
  }
  const RowLists& rows = groupRows[cursorGroup];
  if (!rows.empty()) {
    auto it = rows.find(cursorRow);
    if (it != rows.end() && cursorItem < static_cast<int>(it->second.size())) return it->second[cursorItem++];
  }
  const int r = cursorRow;
  ++cursorRow;
  cursorItem = 0;
  // With P_ 8, rowUnit 4 and top 40, markers come at rows 6, 14, 22 and so on. Row 6 gives t = 36
  // / 32 + 0 = 1, so the call answers -1001 in place of kRowEnd.
  if (cursorGroup == 1 && !groupRows[1].empty() && r % P_ == (P_ - (top / rowUnit) % P_) % P_) {
    int t = top < rowUnit ? r / P_ - 1 : (top - rowUnit) / C_ + r / P_;
    if (loop_)
      while (t < 0) t += H_;
    if (t < 0) t = -2;
    return -1000 - t;
  }
  return kRowEnd;
}
