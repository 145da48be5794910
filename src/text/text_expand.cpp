#include "text/text_expand.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/string_helpers.h"
#include "foundation/text_codes.h"
#include "gamedata/database.h"
#include "gamedata/processing_location.h"
#include "gamedata/string_variables.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "messages/message_table.h"
#include "text/plain_variable_text.h"
#include "text/text_codes.h"

namespace {

constexpr int kMaxPasses = 100;
constexpr int32_t kSystemVariableBase = 9000000;

// ---- The text of one pass ----------------------------------------------------------------
//
// Codes are replaced from the last to the first. Everything before the code in hand is
// still as the scan saw it (head_[0, cut_)); everything from it on has been rewritten and is
// kept reversed in tail_, so that each replacement appends instead of moving the rest of
// the text. The "]" of the rewritten part are indexed, so every code finds its bracket at
// once and a pass costs time in proportion to its text.
class PassText {
 public:
  explicit PassText(std::string text) : head_(std::move(text)), cut_(head_.size()) {}

  size_t Size() const { return cut_ + tail_.size(); }
  // Room for a rewritten part of `bytes` bytes, made before the first Replace.
  void ReserveRewritten(size_t bytes) { tail_.reserve(bytes); }
  // Where the rewritten part begins: every code replaced so far lies at or after it.
  size_t Cut() const { return cut_; }
  unsigned char At(size_t i) const {
    if (i < cut_) return static_cast<unsigned char>(head_[i]);
    const size_t k = i - cut_;
    return k < tail_.size() ? static_cast<unsigned char>(tail_[tail_.size() - 1 - k]) : 0;
  }
  std::string Range(size_t from, size_t to) const {
    std::string out;
    to = std::min(to, Size());
    for (size_t i = from; i < to; ++i) out += static_cast<char>(At(i));
    return out;
  }

  // The first "]" at or after from, or npos.
  size_t FindBracket(size_t from) const {
    if (from < cut_) {
      const void* p = std::memchr(head_.data() + from, ']', cut_ - from);
      if (p) return static_cast<size_t>(static_cast<const char*>(p) - head_.data());
      from = cut_;
    }
    const size_t k = from - cut_;
    if (k >= tail_.size() || brackets_.empty()) return std::string::npos;
    const size_t limit = tail_.size() - 1 - k;  // storage index of position from
    auto it = std::upper_bound(brackets_.begin(), brackets_.end(), limit);
    if (it == brackets_.begin()) return std::string::npos;
    return cut_ + (tail_.size() - 1 - *(it - 1));
  }

  // Positions [h, end) become with; h lies at or before every position replaced so far.
  void Replace(size_t h, size_t end, std::string_view with) {
    if (end <= cut_) {
      AppendReversed(std::string_view(head_).substr(end, cut_ - end));
    } else {
      const size_t keep = tail_.size() - std::min(tail_.size(), end - cut_);
      tail_.resize(keep);
      while (!brackets_.empty() && brackets_.back() >= keep) brackets_.pop_back();
    }
    AppendReversed(with);
    cut_ = h;
  }

  std::string Take() {
    head_.resize(cut_);
    head_.append(tail_.rbegin(), tail_.rend());
    tail_.clear();
    brackets_.clear();
    cut_ = head_.size();
    return std::move(head_);
  }

  // Take, a part at a time: moves up to `bytes` bytes of the rewritten part, from its
  // front, behind the head; true once all are there (Take then only hands the text over).
  bool TakeSome(size_t bytes) {
    head_.resize(cut_);
    // Room for the whole text at once: growing by doubling would copy it all in one part.
    head_.reserve(cut_ + tail_.size());
    const size_t n = std::min(bytes, tail_.size());
    head_.append(tail_.rbegin(), tail_.rbegin() + static_cast<std::ptrdiff_t>(n));
    tail_.resize(tail_.size() - n);
    while (!brackets_.empty() && brackets_.back() >= tail_.size()) brackets_.pop_back();
    cut_ = head_.size();
    return tail_.empty();
  }

 private:
  void AppendReversed(std::string_view part) {
    const size_t base = tail_.size();
    tail_.append(part.rbegin(), part.rend());
    // part[k] lands at base + size - 1 - k: the last "]" of part comes first in storage.
    size_t end = part.size();
    while (end > 0) {
      const void* p = memrchr(part.data(), ']', end);
      if (!p) break;
      const size_t k = static_cast<size_t>(static_cast<const char*>(p) - part.data());
      brackets_.push_back(base + part.size() - 1 - k);
      end = k;
    }
  }

  std::string head_;
  size_t cut_;
  std::string tail_;
  std::vector<size_t> brackets_;  // storage indexes of "]" in tail_, ascending
};

bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal number: leading blanks and a sign allowed, reading stops at the first
// non-digit, no digits give 0. Saturates at the int32 range.
template <typename CharAt>
int32_t ReadDecimal(CharAt at, size_t i, size_t end) {
  while (i < end && IsBlank(at(i))) ++i;
  bool negative = false;
  if (i < end && (at(i) == '+' || at(i) == '-')) negative = at(i++) == '-';
  int64_t value = 0;
  for (; i < end && at(i) >= '0' && at(i) <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (at(i) - '0'), int64_t{INT32_MAX} + 1);
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t ReadDecimal(const std::string& text) {
  return ReadDecimal([&](size_t i) { return static_cast<unsigned char>(text[i]); }, 0, text.size());
}

std::string Message(const wchar_t* key) { return GetMessageText(key); }
std::string Location() { return FormatProcessingLocation(false); }

std::string EscapeLineFeeds(const std::string& text) {
  if (text.find('\n') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

bool InIdRange(int64_t id) { return id >= INT32_MIN && id <= INT32_MAX; }

void ReportInvalidId(int64_t id) {
  ReportError(true, ReplaceAll(Message(L"「変数」呼び出し時の呼び出しIDが不適切です => ID %d"), "%d",
                               std::to_string(id)),
              Location(), "");
}

// The arguments between "[" and "]", divided at the first two colons.
std::vector<std::string> SplitArguments(const std::string& inside) {
  std::vector<std::string> args;
  size_t start = 0;
  for (int k = 0; k < 2; ++k) {
    const size_t colon = inside.find(':', start);
    if (colon == std::string::npos) break;
    args.push_back(inside.substr(start, colon - start));
    start = colon + 1;
  }
  args.push_back(inside.substr(start));
  return args;
}

Database& DatabaseOf(int id) {
  switch (id) {
    case TextCodeId::kUserDb: case TextCodeId::kUserDbAll: return UserDatabase;
    case TextCodeId::kVariableDb: case TextCodeId::kVariableDbAll: return VariableDatabase;
    default: return SystemDatabase;
  }
}
int64_t DatabaseBase(int id) {
  switch (id) {
    case TextCodeId::kUserDb: case TextCodeId::kUserDbAll: return 1000000000;
    case TextCodeId::kVariableDb: case TextCodeId::kVariableDbAll: return 1100000000;
    default: return 1300000000;
  }
}

// One call of ExpandTextCodes.
class Expansion {
 public:
  Expansion(int mapEventId, int commonEventId, int mapId, bool insertionOnly,
            PictureSourceReader pictureSource)
      : mapEventId_(mapEventId), commonEventId_(commonEventId), mapId_(mapId),
        insertionOnly_(insertionOnly), pictureSource_(pictureSource) {}

  std::string RunPasses(std::string text) {
    std::vector<int> ids;
    std::vector<int> positions;
    int passLimit = 1;
    int passes = 0;
    do {
      ids.clear();
      positions.clear();
      ScanTextCodes(text, ids, positions, insertionOnly_);
      if (ids.empty()) break;
      PassText pass(std::move(text));
      text_ = &pass;
      bool bump = true;
      for (size_t k = ids.size(); k-- > 0;) {
        if (PassCode(ids[k], static_cast<size_t>(positions[k])) && bump) {
          ++passLimit;
          bump = false;
        }
      }
      text_ = nullptr;
      text = pass.Take();
      ++passes;
    } while (!capped_ && passes < std::min(passLimit, kMaxPasses));
    return text;
  }

  // For passes run a slice at a time (SlicedTextExpansion): the pass text the codes are
  // replaced in with the slice's picture reader, one code as a pass treats it, and whether
  // the cap stopped the insertions.
  void Attach(PassText* text, PictureSourceReader pictureSource) {
    text_ = text;
    pictureSource_ = pictureSource;
  }
  bool PassCode(int id, size_t h) {
    // After the cap the codes left stay as written.
    if (capped_) {
      text_->Replace(h, h, {});
      return false;
    }
    return ExpandCode(id, h);
  }
  bool Capped() const { return capped_; }

 private:
  unsigned char At(size_t i) const { return text_->At(i); }
  int32_t NumberAt(size_t i) const {
    return ReadDecimal([this](size_t k) { return At(k); }, i, text_->Size());
  }

  // Replaces [h, end) unless the text would pass its cap; then reports once and stops (see
  // docs/departures.md).
  // Answers whether the replacement was made.
  bool Put(size_t h, size_t end, std::string_view with) {
    const size_t size = text_->Size() - (end - h) + with.size();
    if (with.size() > end - h && size > kMaxExpandedTextBytes) {
      Cap();
      text_->Replace(h, h, {});
      return false;
    }
    text_->Replace(h, end, with);
    return true;
  }
  void Cap() {
    if (!capped_)
      ReportError(true, Message(L"エラー：文字列の展開結果が長すぎるため、これ以上の挿入を中止しました"),
                  Location(), "");
    capped_ = true;
  }
  // Room left for a listing being built.
  size_t Room() const { return kMaxExpandedTextBytes - std::min(kMaxExpandedTextBytes, text_->Size()); }

  int32_t ReadNumber(int64_t id, bool selfOfMap = false) {
    if (!InIdRange(id)) {
      ReportInvalidId(id);
      return 0;
    }
    if (selfOfMap) LiveVariables.mapOverride = mapId_;
    return GetVariable(static_cast<int32_t>(id));
  }
  std::string ReadString(int64_t id) {
    if (!InIdRange(id)) {
      ReportInvalidId(id);
      return kStringVariableError;
    }
    return GetStringVariable(static_cast<int32_t>(id));
  }
  // A cell as a string, or, when it holds none, as its number.
  std::string ReadCell(int64_t id, bool& isString) {
    isString = false;
    if (!InIdRange(id)) {
      ReportInvalidId(id);
      return "0";
    }
    std::string s = GetStringVariable(static_cast<int32_t>(id));
    if (s == kStringVariableError) return std::to_string(GetVariable(static_cast<int32_t>(id)));
    isString = true;
    return s;
  }

  // The closing position of a bracketed insertion code: its "]", or, after the report,
  // the character behind the backslash.
  size_t CloseOrReport(size_t h, const wchar_t* missing) {
    const size_t close = text_->FindBracket(h);
    if (close != std::string::npos) return close;
    ReportError(true, Message(missing), Location(), "");
    return h + 1;
  }

  // Expands the code at h; answers whether a string was inserted.
  bool ExpandCode(int id, size_t h) {
    using namespace TextCodeId;
    if (id == kBackslashPair) return Put(h, h + 2, TextCode::kEscapedBackslashBytes), false;
    if (id == kLoneBackslash) return Put(h, h + 1, TextCode::kEscapedBackslashBytes), false;
    if (id == kCarriageReturn) return Put(h, h + 1, {}), false;
    if (IsDrawingTextCode(id)) return EncodeDrawing(id, h), false;
    switch (id) {
      case kVariable: return Simple(h, 3, L"エラー：\\v[の「]」が見つかりません", [&](int64_t n) {
          return std::to_string(ReadNumber(VariableSetId<int64_t>(0, n)));
        }), false;
      case kStringVariable: return Simple(h, 3, L"エラー：\\sの「]」が見つかりません", [&](int64_t n) {
          return ReadString(3000000 + n);
        });
      case kSelf: return Simple(h, 6, L"エラー：\\selfの「]」が見つかりません", [&](int64_t n) {
          return std::to_string(ReadNumber(MapSelfVariableId<int64_t>(mapEventId_, n), true));
        }), false;
      case kCommonSelf: {
        bool isString = false;
        const bool put = Simple(h, 7, L"エラー：\\cselfの「]」が見つかりません", [&](int64_t n) {
          const int64_t vid = CommonSelfVariableId<int64_t>(commonEventId_, n);
          isString = n >= 5 && n <= 9;
          return isString ? ReadString(vid) : std::to_string(ReadNumber(vid));
        });
        return put && isString;
      }
      case kSystemVariable: return Simple(h, 5, L"エラー：\\sysの「]」が見つかりません", [&](int64_t n) {
          return std::to_string(ReadNumber(kSystemVariableBase + n));
        }), false;
      case kSystemString: return Simple(h, 6, L"エラー：\\sysSの「]」が見つかりません", [&](int64_t n) {
          return ReadString(9900000 + n);
        });
      case kPicture: return Simple(h, 5, L"エラー：\\pic[の「]」が見つかりません", [&](int64_t n) {
          return pictureSource_(static_cast<int32_t>(n));
        }), false;
      case kSelfAll: {
        std::string values;
        for (int i = 0; i < 10; ++i) {
          if (i > 0) values += ' ';
          values += std::to_string(ReadNumber(MapSelfVariableId<int64_t>(mapEventId_, i), true));
        }
        return Put(h, h + 8, values), false;
      }
      case kCommonSelfAll: {
        std::string values;
        for (int i = 0; i < 100; ++i) {
          if (i > 0) values += i % 10 == 0 ? '\n' : ' ';
          const int64_t vid = CommonSelfVariableId<int64_t>(commonEventId_, i);
          if (i >= 5 && i <= 9) values += '"' + EscapeLineFeeds(ReadString(vid)) + '"';
          else values += std::to_string(ReadNumber(vid));
        }
        return Put(h, h + 9, values);
      }
      case kUserDb: case kVariableDb: case kSystemDb: return DatabaseCode(id, h);
      case kUserDbAll: case kVariableDbAll: case kSystemDbAll: return ListingCode(id, h);
      case kXYArray: case kXYArrayByName: return XYCode(id, h), false;
      default:
        if (id >= kVariableSet1 && id <= kVariableSet9) {
          return Simple(h, 4, L"エラー：\\v?の「]」が見つかりません", [&](int64_t n) {
            return std::to_string(ReadNumber(VariableSetId<int64_t>(id - kVariable, n)));
          }), false;
        }
        text_->Replace(h, h, {});
        return false;
    }
  }

  // A bracketed code that reads one number: [h, "]"] becomes value(n).
  template <typename Value>
  bool Simple(size_t h, size_t headLength, const wchar_t* missing, Value value) {
    const size_t close = CloseOrReport(h, missing);
    const int32_t n = NumberAt(h + headLength);
    return Put(h, close + 1, value(n));
  }

  void EncodeDrawing(int id, size_t h) {
    const DrawCodeInfo* info = FindDrawCodeForTextCode(id);
    if (!info) {
      text_->Replace(h, h, {});
      return;
    }
    const size_t headLength = std::strlen(info->head);
    if (info->argumentBytes == 0) {
      Put(h, h + headLength, EncodeDrawCode(*info, 0));
      return;
    }
    size_t close = CloseOrReport(h, info->missingBracket);
    const int32_t n = NumberAt(h + headLength);
    if (info->code == DrawCodeByte::kColor && n > info->maximum) {
      ReportError(true, Message(L"エラー：\\cの[]内は9999以下までしか受け付けません"),
                  FormatMessageText(GetMessageText(L"指定色 > %d"), n), Location());
      close = h + 1;  // the bracketed argument stays as text behind the code
    } else if (info->code == DrawCodeByte::kFont && (n < info->minimum || n > info->maximum)) {
      ReportError(true, Message(L"エラー：\\fontの[ ]内の値が0～3の範囲を超えています"), "", "");
    } else if (info->code == DrawCodeByte::kLetterSpacing && TestPlayFlag &&
               (n < info->minimum || n > info->maximum)) {
      ReportError(true, Message(L"エラー：\\-の数値が-100～100の範囲を超えています"), std::to_string(n),
                  Location());
    }
    Put(h, close + 1, EncodeDrawCode(*info, n));
  }

  // The text between the head's "[" and "]", or nothing after the report when there is no "]".
  bool ArgumentsOf(size_t h, size_t headLength, const wchar_t* missing, size_t& close,
                   std::vector<std::string>& args) {
    close = text_->FindBracket(h + headLength);
    if (close == std::string::npos) {
      ReportError(true, Message(missing), Location(), "");
      text_->Replace(h, h, {});
      return false;
    }
    args = SplitArguments(text_->Range(h + headLength, close));
    return true;
  }

  bool DatabaseCode(int id, size_t h) {
    size_t close = 0;
    std::vector<std::string> args;
    if (!ArgumentsOf(h, 5, L"エラー：\\?dbの「]」が見つかりません", close, args)) return false;
    Database& db = DatabaseOf(id);
    const int32_t t = ReadDecimal(args[0]);
    if (args.size() == 1) return Put(h, close + 1, db.TypeName(t)), false;
    const int32_t d = ReadDecimal(args[1]);
    if (args.size() == 2) return Put(h, close + 1, db.DataName(t, d));
    const int32_t f = ReadDecimal(args[2]);
    bool isString = false;
    const std::string value = ReadCell(DatabaseBase(id) + int64_t{t} * 1000000 + int64_t{d} * 100 + f, isString);
    return Put(h, close + 1, value) && isString;
  }

  bool ListingCode(int id, size_t h) {
    size_t close = 0;
    std::vector<std::string> args;
    if (!ArgumentsOf(h, 8, L"エラー：\\?dbの「]」が見つかりません", close, args)) return false;
    Database& db = DatabaseOf(id);
    const int32_t t = ReadDecimal(args[0]);
    const int fields = db.FieldCount(t);
    const size_t room = Room();
    bool anyString = false;
    std::string listing;
    auto listData = [&](int32_t d) {
      for (int i = 0; i < fields && listing.size() <= room; ++i) {
        if (i > 0) listing += i % 10 == 0 ? '\n' : ' ';
        bool isString = false;
        const std::string value =
            ReadCell(DatabaseBase(id) + int64_t{t} * 1000000 + int64_t{d} * 100 + i, isString);
        listing += isString ? EscapeLineFeeds(value) : value;
        anyString = anyString || isString;
      }
      listing += '\n';
    };
    if (args.size() >= 2) {
      listData(ReadDecimal(args[1]));
    } else {
      const int count = db.DataCount(t);
      for (int d = 0; d < count && listing.size() <= room; ++d) {
        listing += "Data " + std::to_string(d) + ": ";
        listData(d);
      }
    }
    if (listing.size() > room) {
      Cap();
      text_->Replace(h, h, {});
      return false;
    }
    return Put(h, close + 1, listing) && anyString;
  }

  void XYCode(int id, size_t h) {
    const bool byName = id == TextCodeId::kXYArrayByName;
    size_t close = 0;
    std::vector<std::string> args;
    if (!ArgumentsOf(h, byName ? 5 : 4,
                     byName ? L"エラー：\\xyN[の「]」が見つかりません" : L"エラー：\\xy[の「]」が見つかりません",
                     close, args))
      return;
    const std::string& name = args[0];
    int32_t number = 0;
    if (!byName) {
      if (!name.empty() && !(name[0] >= '0' && name[0] <= '9')) {
        ReportError(true,
                    Message(L"エラー：\\xy[ の後の最初の内容が数値でないため読めません！　XY配列を「名前」で呼出する場合は\\xyN[ を使ってください。"),
                    name, Location());
        text_->Replace(h, h, {});
        return;
      }
      number = ReadDecimal(name);
    }
    std::string value;
    if (args.size() == 3) {
      const int32_t a = ReadDecimal(args[1]);
      const int32_t b = ReadDecimal(args[2]);
      value = std::to_string(byName ? GetXYCellByName(name, a, b) : GetXYCellByNumber(number, a, b));
      Put(h, close + 1, value);
      return;
    }
    const XYArray* array = byName ? FindXYArrayByName(name) : FindXYArrayByNumber(number);
    const size_t width = array ? static_cast<size_t>(byName ? GetXYArrayWidthByName(name)
                                                            : GetXYArrayWidthByNumber(number))
                               : 0;
    const size_t room = Room();
    if (array && args.size() == 2) {
      const int32_t a = ReadDecimal(args[1]);
      const bool valid = a >= 0 && static_cast<size_t>(a) < array->size();
      const std::vector<int32_t> none;
      const std::vector<int32_t>& entry = valid ? (*array)[static_cast<size_t>(a)] : none;
      for (size_t r = 0; r < width && value.size() <= room; ++r)
        value += (r < entry.size() ? std::to_string(entry[r]) : std::string("0")) + '\n';
    } else if (array) {
      for (size_t r = 0; r < width && value.size() <= room; ++r) {
        for (const auto& entry : *array) {
          value += r < entry.size() ? std::to_string(entry[r]) : std::string("0");
          value += ' ';
        }
        value += '\n';
      }
    }
    if (value.size() > room) {
      Cap();
      text_->Replace(h, h, {});
      return;
    }
    Put(h, close + 1, value);
  }

  int mapEventId_;
  int commonEventId_;
  int mapId_;
  bool insertionOnly_;
  PictureSourceReader pictureSource_;
  bool capped_ = false;
  PassText* text_ = nullptr;
};

// Every plain backslash from position i on, up to the first character that begins at or
// after `until`, made literal into out (see MakeBackslashesLiteral); answers where it stopped.
size_t MakeBackslashesLiteralFrom(const std::string& text, size_t i, size_t until, std::string& out) {
  const size_t size = text.size();
  while (i < size && i < until) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == TextCode::kEscapeByte) {
      const size_t length = i + 1 < size ? static_cast<unsigned char>(text[i + 1]) : 0;
      const size_t end = std::max(i + 1, std::min(size, i + length + 1));
      out.append(text, i, end - i);
      i = end;
    } else if (b == '\\') {
      out += TextCode::kEscapedBackslashBytes;
      i += (i + 1 < size && text[i + 1] == '\\') ? 2 : 1;
    } else {
      out += static_cast<char>(b);
      ++i;
    }
  }
  return i;
}

// Every plain backslash left (with a second one right behind it) becomes 01 02 01;
// encoded sequences are stepped over whole.
std::string MakeBackslashesLiteral(const std::string& text) {
  if (text.find('\\') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 16);
  MakeBackslashesLiteralFrom(text, 0, text.size(), out);
  return out;
}

// ---- Texts whose only codes are "\v[" with a number ----------------------------------------
//
// The text of a status line or a menu: plain characters and a few "\v[n]". Such a text
// expands in one pass with nothing left to make literal, so it is built in one walk. The
// variables are read from the last code to the first, as the passes read them, so any
// report comes in the same order. Any other code, a bracket form that is not digits, an
// encoded byte or a "<" sends the text down the general way.

constexpr size_t kMaxPlainTextBytes = PlainVariableText::kMaxBytes;

// The expanded text when every code of `text` is "\v[" digits "]"; false, with `out`
// untouched, otherwise.
bool ExpandPlainVariableCodes(const std::string& text, std::string& out) {
  PlainVariableText parsed;
  if (!ParsePlainVariableText(text, parsed)) return false;
  int32_t values[PlainVariableText::kMaxCodes];
  for (size_t k = parsed.count; k-- > 0;)
    values[k] = GetVariable(VariableSetId<int32_t>(0, parsed.codes[k].variable));
  std::string built;
  built.reserve(text.size() + parsed.count * 8);
  BuildPlainVariableText(text, parsed, values, built);
  out = std::move(built);
  return true;
}

}  // namespace

void TakeAtLine(std::string& text) {
  if (text.empty() || text[0] != '@') return;
  const size_t r = text.find('\n');
  if (r == std::string::npos) {
    text.clear();
    return;
  }
  int32_t value = 0;
  if (r - 1 > 9) {
    ReportError(true, Message(L"＠後に数字だけでなく、文字が入っている可能性があります"), "", "");
  } else {
    value = ReadDecimal(text.substr(1, r - 1));
  }
  SetVariable(kSystemVariableBase, value);
  text.erase(0, r + 1);
}

std::string WrapText(const std::string& text, const std::string* prefix, const std::string* suffix) {
  return (prefix ? *prefix : std::string()) + text + (suffix ? *suffix : std::string());
}

std::string ExpandTextCodes(std::string text, int mapEventId, int commonEventId, int mapId,
                            bool insertionOnly, PictureSourceReader pictureSource, bool wrap,
                            const std::string* prefix, const std::string* suffix, bool atLine) {
  if (atLine) TakeAtLine(text);
  if (wrap) text = WrapText(text, prefix, suffix);
  // A text without anything the passes act on comes back as it is.
  if (!MayHoldTextCodes(text)) return text;
  std::erase(text, '\r');
  if (GetVariable(kSystemVariableBase + kStringPostponeModeVariable) != 0) return text;
  if (std::string plain; ExpandPlainVariableCodes(text, plain)) return plain;
  text = Expansion(mapEventId, commonEventId, mapId, insertionOnly, pictureSource).RunPasses(std::move(text));
  return MakeBackslashesLiteral(text);
}

std::string ExpandBracketedCodes(const std::string& text, int mapEventId, int commonEventId,
                                 int mapId, bool insertionOnly, PictureSourceReader pictureSource,
                                 bool wrap, const std::string* prefix, const std::string* suffix,
                                 bool atLine) {
  std::string out;
  const size_t size = text.size();
  size_t copied = 0;
  size_t p = 0;
  while (p + 1 < size) {
    if (text[p] != '<' || text[p + 1] != '<') {
      ++p;
      continue;
    }
    size_t q = p + 2;
    while (q < size && text[q] != '<' && text[q] != '>') ++q;
    if (q > p + 2 && q + 1 < size && text[q] == '>' && text[q + 1] == '>') {
      out.append(text, copied, p - copied);
      out += ExpandTextCodes(text.substr(p + 2, q - p - 2), mapEventId, commonEventId, mapId,
                             insertionOnly, pictureSource, wrap, prefix, suffix, atLine);
      p = q + 2;
      copied = p;
    } else {
      // No match starts before q but perhaps at p + 1 ("<<<x>>").
      p = q > p + 2 ? q : p + 1;
    }
  }
  out.append(text, copied, std::string::npos);
  return out;
}

// ---- The same expansion, a slice at a time --------------------------------------------------
//
// The steps of ExpandTextCodes after the "@" line and the wrap, each able to stop after
// a given amount of work and go on from there: the carriage returns removed, system variable
// 150 read, the short text's one walk tried, then pass after pass (the scan, the codes from
// the last to the first, the text put back together), then the backslashes made literal.

namespace {

// What one code costs over the bytes it moves.
constexpr size_t kCodeWork = 256;
// The code lists are made room for one code in this many bytes of text.
constexpr size_t kBytesPerCodeReserved = 4;

// The position `room` bytes after at, saturated.
size_t Until(size_t at, size_t room) { return room > SIZE_MAX - at ? SIZE_MAX : at + room; }

}  // namespace

struct SlicedTextExpansion::Work {
  enum class Stage { kCarriageReturns, kPlain, kScan, kReplace, kTake, kLiteral, kDone };

  Work(std::string source, int mapEventId, int commonEventId, int mapId)
      : text(std::move(source)), expansion(mapEventId, commonEventId, mapId, false, nullptr) {}

  bool Step(size_t budget, PictureSourceReader pictureSource);

  Stage stage = Stage::kCarriageReturns;
  std::string text;         // the text between the passes
  Expansion expansion;      // holds the cap
  size_t at = 0;            // where the stage goes on in text
  size_t kept = 0;          // carriage returns: the bytes kept so far
  std::vector<int> ids;     // the codes of the pass
  std::vector<int> positions;
  std::optional<PassText> pass;
  size_t codesLeft = 0;     // the codes of the pass not yet expanded (the first ones)
  bool bump = true;         // no code of this pass has inserted a string yet
  int passLimit = 1;
  int passes = 0;
  std::string literal;      // the literal stage's text so far
};

bool SlicedTextExpansion::Work::Step(size_t budget, PictureSourceReader pictureSource) {
  size_t spent = 0;
  while (stage != Stage::kDone && spent < budget) {
    const size_t room = budget - spent;
    switch (stage) {
      case Stage::kCarriageReturns: {
        const size_t end = std::min(text.size(), Until(at, room));
        spent += end - at + 1;
        for (; at < end; ++at)
          if (text[at] != '\r') text[kept++] = text[at];
        if (at < text.size()) break;
        text.resize(kept);
        at = 0;
        stage = GetVariable(kSystemVariableBase + kStringPostponeModeVariable) != 0 ? Stage::kDone : Stage::kPlain;
        break;
      }
      case Stage::kPlain: {
        spent += std::min(text.size(), kMaxPlainTextBytes) + 1;
        std::string plain;
        if (ExpandPlainVariableCodes(text, plain)) {
          text = std::move(plain);
          stage = Stage::kDone;
        } else {
          stage = Stage::kScan;
        }
        break;
      }
      case Stage::kScan: {
        // The lists, the rewritten text and the literal text get their room before they
        // fill: a long text's list grown by doubling would be copied whole in one slice.
        if (at == 0) {
          ids.reserve(text.size() / kBytesPerCodeReserved);
          positions.reserve(text.size() / kBytesPerCodeReserved);
        }
        const size_t from = at;
        at = ScanTextCodesFrom(text, ids, positions, false, at, Until(at, room));
        spent += at - from + 1;
        if (at < text.size()) break;
        at = 0;
        if (ids.empty()) {
          stage = Stage::kLiteral;
          break;
        }
        pass.emplace(std::move(text));
        pass->ReserveRewritten(pass->Size() + pass->Size() / 8);
        codesLeft = ids.size();
        bump = true;
        stage = Stage::kReplace;
        break;
      }
      case Stage::kReplace: {
        expansion.Attach(&*pass, pictureSource);
        while (codesLeft > 0 && spent < budget) {
          --codesLeft;
          const size_t before = pass->Size() - pass->Cut();
          if (expansion.PassCode(ids[codesLeft], static_cast<size_t>(positions[codesLeft])) && bump) {
            ++passLimit;
            bump = false;
          }
          const size_t after = pass->Size() - pass->Cut();
          spent += (after > before ? after - before : 0) + kCodeWork;
        }
        expansion.Attach(nullptr, nullptr);
        if (codesLeft == 0) stage = Stage::kTake;
        break;
      }
      case Stage::kTake: {
        spent += std::min(room, pass->Size() - pass->Cut()) + 1;
        if (!pass->TakeSome(room)) break;
        text = pass->Take();
        pass.reset();
        ids.clear();
        positions.clear();
        ++passes;
        stage = !expansion.Capped() && passes < std::min(passLimit, kMaxPasses) ? Stage::kScan : Stage::kLiteral;
        break;
      }
      case Stage::kLiteral: {
        if (at == 0) {
          if (text.find('\\') == std::string::npos) {
            stage = Stage::kDone;
            break;
          }
          literal.reserve(text.size() + 16);
        }
        const size_t from = at;
        at = MakeBackslashesLiteralFrom(text, at, Until(at, room), literal);
        spent += at - from + 1;
        if (at < text.size()) break;
        text = std::move(literal);
        literal = {};
        stage = Stage::kDone;
        break;
      }
      case Stage::kDone: break;
    }
  }
  return stage == Stage::kDone;
}

SlicedTextExpansion::SlicedTextExpansion(std::string text, int mapEventId, int commonEventId, int mapId)
    : work_(std::make_unique<Work>(std::move(text), mapEventId, commonEventId, mapId)) {}
SlicedTextExpansion::~SlicedTextExpansion() = default;
SlicedTextExpansion::SlicedTextExpansion(SlicedTextExpansion&&) noexcept = default;
SlicedTextExpansion& SlicedTextExpansion::operator=(SlicedTextExpansion&&) noexcept = default;

bool SlicedTextExpansion::Step(size_t budget, PictureSourceReader pictureSource) {
  return work_->Step(budget, pictureSource);
}

std::string SlicedTextExpansion::Take() { return std::move(work_->text); }
