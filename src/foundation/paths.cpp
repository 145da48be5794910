/*
 * Implements the lexical path rules and the folder helpers on the host file system. SplitSegments
 * and NormalizeRelativePath are the core that both rule checks share. OnDisk anchors relative
 * names at the game folder, or at "./" while that is unset, for every helper that touches the
 * disk. MoveFolderTree checks its two names, and then MoveTree walks the source depth first,
 * renaming links and copying and then deleting files. The remaining functions wrap the platform
 * layer: the clipboard, a file's modification time, the executable's folder and a cached CPU
 * feature query.
 */
#include "foundation/paths.h"

#include <cpuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/text_encoding.h"
#include "foundation/format_text.h"
#include "foundation/game_folder_walk.h"
#include "foundation/message_lookup.h"
#include "platform/dx.h"
#include "foundation/string_helpers.h"

namespace fs = std::filesystem;

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Empty segments are kept: "a//b/" splits into "a", "", "b", "", and a name with no separator
// gives one segment. Callers skip the empty ones.
std::vector<std::string> SplitSegments(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (IsSep(c)) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// Absolute path on disk for a name given relative to the game folder (or already absolute).
fs::path OnDisk(const std::string& name) {
  fs::path p(name);
  if (p.is_absolute()) return p;
  return fs::path(GameFolder.empty() ? std::string("./") : GameFolder) / p;
}

bool IsSymlink(const fs::path& p) {
  std::error_code ec;
  // The status is taken without following the link; on an error the status is not that of a link,
  // so the answer is then false.
  return fs::is_symlink(fs::symlink_status(p, ec));
}

}  // namespace

bool IsAbsoluteName(const std::string& path) {
  if (path.empty()) return false;
  if (IsSep(path[0])) return true;  // "/x", "\\x", "//srv/x", "\\\\srv\\x"
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') return true;  // "C:", "C:x"
  return false;
}

// With maxLeadingUp 1, "../a/./b/../c" keeps one leading step, drops ".", lets ".." take back b,
// and gives "../a/c". "a/../../b" is refused, because the second ".." finds kept empty and atStart
// already false.
bool NormalizeRelativePath(const std::string& path, int maxLeadingUp, std::string& out) {
  if (IsAbsoluteName(path)) return false;
  std::vector<std::string> kept;
  int leadingUp = 0;
  bool atStart = true;  // no segment other than leading ".." seen yet
  std::vector<std::string> parts = SplitSegments(path);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& s = parts[i];
    if (s == "..") {
      if (i + 1 == parts.size()) return false;  // a name that ends in ".." names a folder above
      if (!kept.empty()) {
        kept.pop_back();
      } else if (atStart && leadingUp < maxLeadingUp) {
        ++leadingUp;
      } else {
        return false;
      }
      continue;
    }
    atStart = false;
    // Empty and "." segments are dropped, but they still end the leading run, so "./../x" is
    // refused even where one leading "../" is allowed.
    if (s.empty() || s == ".") continue;
    kept.push_back(s);
  }
  // An empty name, or one made only of "." steps, normalises to "" and is accepted.
  std::string r;
  for (int i = 0; i < leadingUp; ++i) r += "../";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) r += '/';
    r += kept[i];
  }
  // Keep a trailing separator: the name is a folder.
  if (!kept.empty() && !path.empty() && IsSep(path.back())) r += '/';
  out = r;
  return true;
}

bool IsPathInsideGameFolder(const std::string& pathFromDataFolder) {
  const std::string& p = pathFromDataFolder;
  // A colon at index 1 or 2 refuses the name ("x:y", "ab:c") before normalising. Otherwise at most
  // one leading "../" is accepted.
  if (p.size() >= 3 && (p[1] == ':' || p[2] == ':')) return false;
  std::string normal;
  return NormalizeRelativePath(p, 1, normal);
}

bool IsSafeRelativePath(const std::string& pathFromGameFolder) {
  const std::string& p = pathFromGameFolder;
  if (p.find(':') != std::string::npos || p.find('%') != std::string::npos) return false;
  // "./" also matches inside "../" and after a name that ends in a dot, so "a./b" is refused too.
  if (p.find("./") != std::string::npos || p.find(".\\") != std::string::npos) return false;
  std::string normal;
  if (!NormalizeRelativePath(p, 0, normal)) return false;
  // Normalising with maxLeadingUp 0 already refuses a climb out. This loop also refuses a ".."
  // that stays inside, such as "a/../b".
  for (const std::string& s : SplitSegments(p))
    if (s == "..") return false;
  return true;
}

bool CheckPathLength(const char* utf8Path) {
  if (!utf8Path) return false;
  // Count characters (code points), not bytes.
  size_t count = 0;
  // A byte of the form 10xxxxxx continues a UTF-8 character, so counting only the other bytes
  // counts characters: a three-byte character counts once.
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8Path); *s; ++s)
    if ((*s & 0xC0) != 0x80) ++count;
  // 254 characters pass; 255 and more are reported.
  if (count < 255) return false;
  ReportError(true, LookUpMessage(L"【エラー】ファイルのパスが長すぎます！"),
              utf8Path, ProcessingLocation(false));
  return true;
}

std::string MakeFoldersForPath(std::string path, std::string baseFolder) {
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string normal;
  // Backslashes are already "/" here, so the searches for the last slash see every folder step.
  // Any colon, or a climb out, refuses the path before anything is created.
  if (path.find(':') != std::string::npos || !NormalizeRelativePath(path, 0, normal)) return "";
  if (baseFolder.empty()) baseFolder = GameFolder;
  // The folders come from the normalised name, so "a/./b/c.txt" makes "a/b"; a name with no
  // separator creates nothing.
  const size_t slash = normal.rfind('/');
  // Failures show when the file opens.
  if (slash != std::string::npos) {
    if (baseFolder == GameFolder) {
      MakeGameFolders(normal.substr(0, slash));  // never through a link inside the game folder
    } else {
      std::error_code ec;
      fs::create_directories(OnDisk(baseFolder) / normal.substr(0, slash), ec);
    }
  }
  // The answer comes from the path as given: for "a/b/../c.txt" the folder made is "a" and the
  // answer is "c.txt".
  size_t last = path.rfind('/');
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string GetExeFolderU8() {
  std::error_code ec;
  // On Linux this link names the running executable. When it cannot be read, the game folder is
  // answered instead.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return GameFolder;
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string GetBaseFolder(const std::string& folder, int kind) {
  if (kind == 0 || kind == 2) return folder;
  if (kind == 1) return GameFolder;  // what sat beside the executable lives in the game folder
  return "";
}

namespace {

// Depth first: each entry of src is moved into dst, and a subfolder is moved by recursion and then
// removed. The first failure answers 0 and leaves what was already moved in dst.
int MoveTree(const fs::path& src, const fs::path& dst) {
  std::error_code ec;
  fs::create_directory(dst, ec);
  // The destination must end up a real folder, not a link to one, before anything is put into it.
  if (ec || !fs::is_directory(fs::symlink_status(dst, ec))) return 0;
  fs::directory_iterator it(src, ec), end;
  if (ec) return 0;
  for (; it != end; it.increment(ec)) {
    if (ec) return 0;
    const fs::path from = it->path();
    const std::string name = from.filename().string();
    if (!name.empty() && name[0] == '.') continue;
    const fs::path to = dst / name;
    fs::file_status st = fs::symlink_status(from, ec);
    if (ec) return 0;
    if (fs::is_symlink(st)) {
      // Moved as a link: a rename keeps it one, and never touches what it points to.
      if (IsSymlink(to) || fs::is_regular_file(fs::symlink_status(to, ec))) fs::remove(to, ec);
      fs::rename(from, to, ec);
      if (ec) return 0;
    } else if (fs::is_directory(st)) {
      if (IsSymlink(to)) return 0;  // never write through a link
      if (!MoveTree(from, to)) return 0;
      fs::remove(from, ec);
      if (ec) return 0;
    } else {
      if (IsSymlink(to)) fs::remove(to, ec);  // replace the link, not its target
      // overwrite_existing replaces a file already at the target; the source is removed only after
      // the copy succeeded.
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
      if (ec) return 0;
      fs::remove(from, ec);
      if (ec) return 0;
    }
  }
  return 1;
}

}  // namespace

int MoveFolderTree(const char* source, const char* destination) {
  if (!source || !destination || !*source || !*destination) return 0;
  std::string s = source, d = destination;
  for (char& c : s)
    if (c == '\\') c = '/';
  for (char& c : d)
    if (c == '\\') c = '/';
  // Both names are anchored at the game folder and normalised lexically. Trailing separators are
  // then stripped, so the comparison below sees "a/" and "a" as one folder.
  fs::path src = OnDisk(s).lexically_normal(), dst = OnDisk(d).lexically_normal();
  std::string srcText = src.string(), dstText = dst.string();
  while (srcText.size() > 1 && srcText.back() == '/') srcText.pop_back();
  while (dstText.size() > 1 && dstText.back() == '/') dstText.pop_back();
  std::error_code ec;
  fs::file_status st = fs::symlink_status(srcText, ec);
  if (ec || !fs::is_directory(st)) return 0;  // missing, a file, or a link
  if (ToUpperAscii(srcText) == ToUpperAscii(dstText)) return 0;
  if (IsSymlink(dstText)) return 0;
  // The destination must not lie inside the source (seen through any links as well).
  fs::path srcReal = fs::weakly_canonical(srcText, ec);
  if (ec) return 0;
  fs::path dstReal = fs::weakly_canonical(dstText, ec);
  if (ec) return 0;
  // inside(inner, outer) needs each element of outer to equal inner's element at the same place,
  // skipping empty elements of outer. Example: /g/a/b lies inside /g/a, but /g/ab does not,
  // because elements compare whole.
  auto inside = [](const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
      if (o->empty()) continue;
      if (i == inner.end() || *i != *o) return false;
    }
    return true;
  };
  // Both the resolved and the lexical forms are tested, so a destination reached through a link
  // into the source is refused, as well as a plain nested name.
  if (inside(dstReal, srcReal) || inside(fs::path(dstText), fs::path(srcText))) return 0;
  return MoveTree(srcText, dstText);
}

uint64_t GetFileWriteTime(const std::wstring& path) {
  std::string p;
  try {
    p = WstringToUtf8(path);
  } catch (...) {
    return 0;
  }
  struct stat st {};
  if (p.empty() || ::stat(OnDisk(p).c_str(), &st) != 0) return 0;
  // Windows file time: 100-nanosecond units since 1601-01-01.
  const int64_t seconds = static_cast<int64_t>(st.st_mtim.tv_sec) + 11644473600LL;
  // A time before 1601 answers 0, as does a missing file or a name that cannot be converted.
  if (seconds < 0) return 0;
  return static_cast<uint64_t>(seconds) * 10000000ULL + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
}

bool SetClipboardText(const char* utf8) {
  // An empty text is refused without touching the clipboard.
  if (!utf8 || !*utf8) return false;
  return DxSetClipboardText(Utf8ToWide(utf8));
}

std::wstring GetClipboardText() { return DxGetClipboardText(); }

bool CpuHasAvx() {
  // -1 means not asked yet; the answer is kept for every later call.
  static int answer = -1;  // asked once
  if (answer < 0) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // CPUID leaf 1 reports AVX in bit 28 of ECX.
    answer = (__get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 28))) ? 1 : 0;
  }
  return answer == 1;
}
