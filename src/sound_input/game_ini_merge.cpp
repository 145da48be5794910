#include "sound_input/game_ini_merge.h"

#include <vector>

namespace {

struct Line {
  std::string text;  // without its line end
  std::string end;   // "\r\n", "\n" or "" (the last line without one)
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    Line line;
    if (lf == std::string::npos) {
      line.text = text.substr(start);
      start = text.size();
    } else {
      line.text = text.substr(start, lf - start);
      line.end.assign(1, '\n');
      start = lf + 1;
    }
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.end = "\r" + line.end;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The position after "Key=" when the line (past leading blanks) starts with it.
size_t ValueStart(const std::string& line, const std::string& keyWithEquals) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line.compare(i, keyWithEquals.size(), keyWithEquals) != 0) return std::string::npos;
  return i + keyWithEquals.size();
}

// The length of a number at `from` (sign and digits), 0 when there is none.
size_t NumberLength(const std::string& s, size_t from) {
  size_t i = from;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i == digits ? 0 : i - from;
}

// Keys whose value is the whole rest of the line when read: rewritten whole.
bool IsTextKey(const std::string& keyWithEquals) { return keyWithEquals == "Proxy=" || keyWithEquals == "ProxyPort="; }

}  // namespace

std::string MergeGameIniText(const std::string& user, const std::string& fresh) {
  std::vector<Line> lines = SplitLines(user);
  const bool empty = lines.empty();
  std::vector<bool> rewritten(lines.size(), false);
  std::string added;
  for (const Line& setting : SplitLines(fresh)) {
    const size_t equals = setting.text.find('=');
    if (equals == std::string::npos) {
      if (empty) added += setting.text + setting.end;
      continue;
    }
    const std::string key = setting.text.substr(0, equals + 1);
    // A value never ends in a CR: read back, that CR would join the line's end (a text value
    // read as "a\r" would come back one CR shorter from every write, or add one).
    std::string value = setting.text.substr(equals + 1);
    while (!value.empty() && value.back() == '\r') value.pop_back();
    const size_t newNumber = IsTextKey(key) ? 0 : NumberLength(value, 0);
    bool placed = false;
    for (size_t i = 0; i < lines.size() && !placed; ++i) {
      if (rewritten[i]) continue;
      const size_t from = ValueStart(lines[i].text, key);
      if (from == std::string::npos) continue;
      std::string& text = lines[i].text;
      const size_t oldNumber = NumberLength(text, from);
      if (newNumber > 0 && oldNumber > 0) {
        // A number replaces the old number; the rest of the line stays.
        text.replace(from, oldNumber, value.substr(0, newNumber));
      } else {
        text.replace(from, std::string::npos, value);
      }
      rewritten[i] = placed = true;
    }
    if (!placed) added += key + value + setting.end;
  }
  std::string out;
  out.reserve(user.size() + added.size() + 2);
  for (const Line& line : lines) out += line.text + line.end;
  // Added settings start on a line of their own, also after a last line ended by a lone CR.
  if (!added.empty() && !lines.empty() && lines.back().end.empty()) out += "\r\n";
  if (!added.empty() && !lines.empty() && lines.back().end == "\r") out += "\n";
  out += added;
  return out;
}
