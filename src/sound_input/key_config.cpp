/*
 * Reads and writes the three action-key slots of a system-slot set and turns key codes into
 * display names. Keyboard slots hold the key code itself (100 plus the kit code). Pad slots hold
 * the button's bit, 16 << (n - 1), which is turned back into 300 + n when read. Out-of-range codes
 * are refused, with an error report only while test play is on.
 */
#include "sound_input/key_config.h"

#include "foundation/error_report.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_links.h"
#include "messages/message_table.h"

namespace {

// Button n (1 to 20) of a pad bit value, 0 when the value is not one button's bit.
int ButtonOfBit(int32_t bit) {
  // Example: 64 is 16 << 2, so n is 3. Zero, values below 16 and values with more than one bit set
  // find no n and give 0.
  for (int n = 1; n <= 20; ++n) {
    if (bit == (int32_t{16} << (n - 1))) return n;
  }
  return 0;
}

// Puts v into k[slot], and any other slot that already held v gets k[slot]'s old value. Example:
// {30, 44, 45}, slot 0, v 44 gives {44, 30, 45}. Each line reads only entries no earlier line has
// changed, so the old value is still there when it is copied.
void Swap(int32_t* k, int32_t slot, int32_t v) {
  if (k[0] == v && slot != 0) k[0] = slot == 1 ? k[1] : k[2];
  if (k[1] == v && slot != 1) k[1] = slot == 0 ? k[0] : k[2];
  if (k[2] == v && slot != 2) k[2] = slot == 0 ? k[0] : k[1];
  k[slot] = v;
}

}  // namespace

void SetKeyConfig(int32_t code, int32_t slot, bool keyboard, SystemSlots* slots) {
  if (slots == nullptr) slots = &LiveSystemSlots;
  // A bad slot is ignored silently, with no report even in test play.
  if (slot < 0 || slot > 2) return;
  SystemSlots& s = *slots;
  if (keyboard) {
    // 100 to 355 covers kit codes 0 to 255.
    if (code < 100 || code > 355) {
      if (SystemTestPlayFlag() != 0) {
        ReportError(true, GetMessageText(L"ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"), "", "");
      }
      return;
    }
    Swap(s.keyboardKeys.data(), slot, code);
    return;
  }
  if (code < 301 || code > 320) {
    if (SystemTestPlayFlag() != 0) {
      ReportError(true, GetMessageText(L"ERROR:キー設定(パッド)で範囲外(301～320外)の値を与えました"), "", "");
    }
    return;
  }
  // Code 301 stores bit 16 and code 320 stores 16 << 19, matching PadBits, where pad button n is
  // bit n + 3.
  Swap(s.padBits.data(), slot, int32_t{16} << (code - 301));
}

int32_t GetKeyConfig(int32_t slot, bool keyboard, SystemSlots* slots) {
  if (slots == nullptr) slots = &LiveSystemSlots;
  if (slot < 0 || slot > 2) return 0;
  const SystemSlots& s = *slots;
  // The keyboard value is returned as stored, without a range check.
  if (keyboard) return s.keyboardKeys[static_cast<size_t>(slot)];
  int n = ButtonOfBit(s.padBits[static_cast<size_t>(slot)]);
  // A stored bit that is no single button reads as 0, not as a code.
  return n == 0 ? 0 : 300 + n;
}

std::string GetKeyConfigName(int32_t slot, bool keyboard) {
  if (slot < 0 || slot > 2) return "";
  const SystemSlots& s = LiveSystemSlots;
  if (keyboard) return KeyName(s.keyboardKeys[static_cast<size_t>(slot)] - 100);
  int n = ButtonOfBit(s.padBits[static_cast<size_t>(slot)]);
  if (n == 0) return "";
  // The pad name is looked up in the message table under a key built from the button number.
  std::wstring key = L"ボタン" + std::to_wstring(n);
  return GetMessageText(key);
}

std::string KeyName(int32_t code) {
  struct Named {
    int code;
    const char* plain;       // used as it stands
    const wchar_t* looked;   // looked up in the message table
  };
  static const Named kNames[] = {
      {1, "ESC", nullptr}, {11, "0", nullptr}, {12, "-", nullptr}, {14, "BS", nullptr},
      {15, "TAB", nullptr}, {16, "Q", nullptr}, {17, "W", nullptr}, {18, "E", nullptr},
      {19, "R", nullptr}, {20, "T", nullptr}, {21, "Y", nullptr}, {22, "U", nullptr},
      {23, "I", nullptr}, {24, "O", nullptr}, {25, "P", nullptr}, {26, "[", nullptr},
      {27, "]", nullptr}, {28, "Enter", nullptr}, {29, nullptr, L"左Ctrl"},
      {30, "A", nullptr}, {31, "S", nullptr}, {32, "D", nullptr}, {33, "F", nullptr},
      {34, "G", nullptr}, {35, "H", nullptr}, {36, "J", nullptr}, {37, "K", nullptr},
      {38, "L", nullptr}, {39, nullptr, L";"}, {42, nullptr, L"左Shift"},
      {43, "\\", nullptr}, {44, "Z", nullptr}, {45, "X", nullptr}, {46, "C", nullptr},
      {47, "V", nullptr}, {48, "B", nullptr}, {49, "N", nullptr}, {50, "M", nullptr},
      {51, nullptr, L","}, {52, ".", nullptr}, {53, "/", nullptr},
      {54, nullptr, L"右Shift"}, {55, "Num *", nullptr}, {56, nullptr, L"左Alt"},
      {57, "SPACE", nullptr}, {58, "Caps", nullptr}, {59, "F1", nullptr},
      {60, "F2", nullptr}, {61, "F3", nullptr}, {62, "F4", nullptr}, {63, "F5", nullptr},
      {64, "F6", nullptr}, {65, "F7", nullptr}, {66, "F8", nullptr}, {67, "F9", nullptr},
      {68, "F10", nullptr}, {69, "NumLock", nullptr}, {70, "Scroll", nullptr},
      {71, "Num 7", nullptr}, {72, "Num 8", nullptr}, {73, "Num 9", nullptr},
      {74, "Num -", nullptr}, {75, "Num 4", nullptr}, {76, "Num 5", nullptr},
      {77, "Num 6", nullptr}, {78, "Num +", nullptr}, {79, "Num 1", nullptr},
      {80, "Num 2", nullptr}, {81, "Num 3", nullptr}, {82, "Num 0", nullptr},
      {83, "Num .", nullptr}, {87, "F11", nullptr}, {88, "F12", nullptr},
      {125, "\\", nullptr}, {144, "^", nullptr}, {145, "@", nullptr},
      {146, nullptr, L":"}, {156, "Num Enter", nullptr}, {157, nullptr, L"右Ctrl"},
      {181, "Num /", nullptr}, {184, nullptr, L"右Alt"}, {197, "Pause", nullptr},
      {199, "HOME", nullptr}, {200, nullptr, L"↑"}, {201, "PageUp", nullptr},
      {203, nullptr, L"←"}, {205, nullptr, L"→"}, {207, "END", nullptr},
      {208, nullptr, L"↓"}, {209, "PageDown", nullptr}, {211, "DEL", nullptr},
  };
  // Kit codes 2 to 9 are the digit row: code + 47 turns 2 into '1' and 9 into '8'. Code 10 becomes
  // ':' under this formula, and the digit 0 is kit code 11 in the table.
  if (code >= 2 && code <= 10) return std::string(1, static_cast<char>(code + 47));
  for (const Named& n : kNames) {
    if (n.code != code) continue;
    // An entry with plain text is returned as it stands; any other entry is translated through the
    // message table.
    return n.plain != nullptr ? std::string(n.plain) : std::string(GetMessageText(n.looked));
  }
  return "???";
}
