// Fonts: SDL2_ttf over files found by fontconfig (or registered by the game), drawn glyph by
// glyph out of atlas textures.
//
// Pipeline: a font handle names a face, a pixel size, a thickness, a type (bit 0 outlined,
// bit 1 anti-aliased) and an outline width. Each (file, size, bold, outline) is a "glyph
// set"; the sets of one face file share one open face. A glyph of a set is rendered once,
// white, into an atlas page (premultiplied, so white x alpha), and remembered with its
// advance. Drawing a text puts one quad per glyph into the pending batch with the text colour
// (tint, opacity and colour folded into the vertex colour); outlines first, in the outline
// colour, then the bodies. The batch of one page goes to the renderer in one
// SDL_RenderGeometry call when anything else draws, reads back, changes target, clip or
// sampling, presents, or when a glyph of another page or another blend comes along.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "platform/dx.h"
#include "platform/file_stream.h"
#include "platform/read_log.h"
#include "platform/dx_internal.h"

namespace dxi {

namespace {

// ---- Faces ---------------------------------------------------------------------------

struct FaceChoice {
  std::string family;
  std::string file;                                   // a font file, or
  std::shared_ptr<const std::vector<uint8_t>> memory;  // the bytes of a game font held in memory
  bool exact = false;  // the name itself is installed, registered or in the alias table
};

// Windows family names games name, and the installed family that stands in for each. The
// Japanese faces go to IPA, Western ones to DejaVu, Korean ones to Nanum and Chinese ones to
// WenQuanYi; a stand-in that is not installed falls to IPAGothic.
struct Alias {
  const char* face;
  const char* family;
};
const Alias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},     {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},  {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},      {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},          {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},        {"メイリオ", "IPAPGothic"},
    {"Meiryo", "IPAPGothic"},            {"Meiryo UI", "IPAPGothic"},
    {"游ゴシック", "IPAPGothic"},       {"Yu Gothic", "IPAPGothic"},
    {"Yu Gothic UI", "IPAPGothic"},      {"游明朝", "IPAPMincho"},
    {"Yu Mincho", "IPAPMincho"},         {"ＭＳ ＵＩ ゴシック", "IPAPGothic"},
    {"HGゴシックM", "IPAGothic"},        {"HG丸ｺﾞｼｯｸM-PRO", "IPAPGothic"},
    // Western
    {"Arial", "DejaVu Sans"},            {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},          {"Segoe UI", "DejaVu Sans"},
    {"System", "DejaVu Sans"},           {"MS Sans Serif", "DejaVu Sans"},
    {"Times New Roman", "DejaVu Serif"}, {"MS Serif", "DejaVu Serif"},
    {"Courier New", "DejaVu Sans Mono"},
    // Korean
    {"Malgun Gothic", "NanumGothic"},    {"맑은 고딕", "NanumGothic"},
    {"Gulim", "NanumGothic"},            {"굴림", "NanumGothic"},
    {"Batang", "NanumMyeongjo"},         {"바탕", "NanumMyeongjo"},
    // Chinese
    {"Microsoft JhengHei", "WenQuanYi Zen Hei"}, {"微軟正黑體", "WenQuanYi Zen Hei"},
    {"PMingLiu", "WenQuanYi Zen Hei"},           {"新細明體", "WenQuanYi Zen Hei"},
    {"Microsoft YaHei", "WenQuanYi Zen Hei"},    {"黑体", "WenQuanYi Zen Hei"},
    {"SimHei", "WenQuanYi Zen Hei"},             {"KaiTi", "WenQuanYi Zen Hei"},
    {"楷体", "WenQuanYi Zen Hei"},               {"SimSun", "WenQuanYi Zen Hei"},
    {"宋体", "WenQuanYi Zen Hei"},               {"SimSun-ExtB", "WenQuanYi Zen Hei"},
    {"中易宋体", "WenQuanYi Zen Hei"},
};

std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Once, on whichever thread asks first; the others wait for it (start-up reads the
// configuration on a thread of its own while the window opens, DxLoadFontConfiguration).
bool FcReady() {
  static bool ok = FcInit() == FcTrue;
  return ok;
}

// Fonts the game brought in memory (archived font files), by family name.
struct MemoryFont {
  std::string family;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
};
std::vector<MemoryFont>& MemoryFonts() {
  static auto* fonts = new std::vector<MemoryFont>;
  return *fonts;
}

// The file of an installed family whose name matches exactly (any of its names); empty when none.
std::string InstalledFile(const std::string& family) {
  if (!FcReady() || family.empty()) return {};
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_STYLE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::string file;
  if (set) {
    // Prefer a regular style when the family has several.
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* f = nullptr;
      FcChar8* style = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &f) != FcResultMatch || !f) continue;
      bool regular = FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) == FcResultMatch && style &&
                     (LowerAscii(reinterpret_cast<const char*>(style)) == "regular" ||
                      LowerAscii(reinterpret_cast<const char*>(style)) == "book");
      if (file.empty() || regular) file = reinterpret_cast<const char*>(f);
      if (regular) break;
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return file;
}

// fontconfig's best match for Japanese: the last resort of the default font only.
FaceChoice BestJapaneseMatch() {
  FaceChoice choice;
  if (!FcReady()) return choice;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      choice.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
      choice.family = reinterpret_cast<const char*>(fam);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return choice;
}

std::unordered_map<std::string, FaceChoice>& ResolveCache() {
  static auto* cache = new std::unordered_map<std::string, FaceChoice>;
  return *cache;
}

// The font that stands for a face name: a game font, an installed family of that exact name,
// or the alias table's stand-in (IPAGothic when the stand-in is missing). Anything else is
// answered with exact = false and the generic stand-in (IPAMincho for serif-looking names,
// else IPAGothic, else fontconfig's Japanese match).
FaceChoice Resolve(const std::string& askedFace) {
  auto& cache = ResolveCache();
  auto it = cache.find(askedFace);
  if (it != cache.end()) return it->second;
  std::string face = askedFace;
  if (!face.empty() && face[0] == '@') face.erase(0, 1);  // vertical-writing variant
  FaceChoice choice;
  for (const MemoryFont& m : MemoryFonts()) {
    if (!face.empty() && m.family == face) {
      choice.family = m.family;
      choice.memory = m.bytes;
      choice.exact = true;
      break;
    }
  }
  if (!choice.memory) {
    std::string file = InstalledFile(face);
    if (!file.empty()) {
      choice.family = face;
      choice.file = file;
      choice.exact = true;
    }
  }
  const std::string lower = LowerAscii(face);
  if (!choice.exact && !choice.memory) {
    for (const Alias& a : kAliases) {
      if (!face.empty() && LowerAscii(a.face) == lower) {
        std::string family = a.family;
        std::string file = InstalledFile(family);
        if (file.empty()) {
          family = "IPAGothic";
          file = InstalledFile(family);
        }
        if (!file.empty()) {
          choice.family = family;
          choice.file = file;
          choice.exact = true;
        }
        break;
      }
    }
  }
  if (!choice.exact) {
    bool serif = face.find("明朝") != std::string::npos || lower.find("mincho") != std::string::npos ||
                 lower.find("serif") != std::string::npos;
    choice.family = serif ? "IPAMincho" : "IPAGothic";
    choice.file = InstalledFile(choice.family);
    if (choice.file.empty()) choice = BestJapaneseMatch();
    choice.exact = false;
  }
  cache[askedFace] = choice;
  return choice;
}

// ---- Face files ------------------------------------------------------------------------

// Font files the game registered by path (its own font folder), by their real paths.
std::unordered_set<std::string>& AddedFontFiles() {
  static auto* files = new std::unordered_set<std::string>;
  return *files;
}
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// Where a face reads its file from. An installed font is read in pieces through a stream as
// the face asks for them (a face reads a few tables and the glyphs it draws out of a file of
// megabytes); a file the game registered is read whole into memory, since the game may
// rewrite it while its face is open.
struct FaceFileSource {
  SDL_RWops* stream = nullptr;                       // an installed font, or
  std::shared_ptr<const std::vector<uint8_t>> held;  // a registered font's bytes
};

constexpr uint64_t kMaxFaceFileBytes = uint64_t{1} << 30;

// The whole of an open file; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(int fd, size_t size) {
  std::vector<uint8_t> bytes(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

FaceFileSource OpenFaceFile(const std::string& path) {
  FaceFileSource source;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return source;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<uint64_t>(st.st_size) > kMaxFaceFileBytes) {
    ::close(fd);
    return source;
  }
  NoteRead(path);
  if (AddedFontFiles().count(RealPath(path)) == 0) {
    source.stream = OpenFileStream(fd, static_cast<Sint64>(st.st_size));
    return source;
  }
  std::vector<uint8_t> bytes = ReadWholeFile(fd, static_cast<size_t>(st.st_size));
  ::close(fd);
  if (!bytes.empty()) source.held = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return source;
}

// ---- Glyph sets ------------------------------------------------------------------------

// Our own reference on SDL_ttf (it counts them), so that others starting and ending it never
// end it under our open fonts.
bool g_ttfStarted = false;

// One open face per face file (or per set of registered bytes): each size, weight and
// outline of it is a glyph set, which selects its settings on the face before the face
// measures or renders for it. Opening a face parses its tables, so sizes share it.
struct GlyphSet;
struct OpenFace {
  TTF_Font* ttf = nullptr;
  const GlyphSet* selected = nullptr;  // whose settings the face has now
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // bytes in memory the face reads while it is open
};

struct GlyphSet {
  OpenFace* face = nullptr;
  uint32_t id = 0;
  int size = 0;
  bool bold = false;
  int outline = 0;
};

template <typename Key>
size_t MixKey(const Key& k) {
  size_t h = 0;
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  std::apply([&](const auto&... part) { (mix(std::hash<std::decay_t<decltype(part)>>{}(part)), ...); }, k);
  return h;
}
struct KeyHash {
  template <typename Key>
  size_t operator()(const Key& k) const { return MixKey(k); }
};

using FaceKey = std::tuple<std::string, const void*>;         // file, bytes
using SetKey = std::tuple<std::string, const void*, int, bool, int>;  // file, bytes, size, bold, outline
std::unordered_map<FaceKey, std::unique_ptr<OpenFace>, KeyHash>& OpenFaces() {
  static auto* faces = new std::unordered_map<FaceKey, std::unique_ptr<OpenFace>, KeyHash>;
  return *faces;
}
std::unordered_map<SetKey, std::unique_ptr<GlyphSet>, KeyHash>& GlyphSets() {
  static auto* sets = new std::unordered_map<SetKey, std::unique_ptr<GlyphSet>, KeyHash>;
  return *sets;
}

// Closes every glyph set and face; each face closes its file or lets go of its bytes.
void CloseGlyphSets() {
  GlyphSets().clear();
  for (auto& [key, face] : OpenFaces()) {
    if (face->ttf) TTF_CloseFont(face->ttf);
  }
  OpenFaces().clear();
}

OpenFace* OpenFaceOf(const FaceChoice& choice, int size) {
  auto& faces = OpenFaces();
  const FaceKey key{choice.file, choice.memory.get()};
  if (auto it = faces.find(key); it != faces.end()) return it->second.get();
  std::shared_ptr<const std::vector<uint8_t>> keep = choice.memory;
  SDL_RWops* rw = nullptr;
  if (!keep) {
    FaceFileSource file = OpenFaceFile(choice.file);
    rw = file.stream;
    keep = std::move(file.held);
  }
  if (keep && !keep->empty()) rw = SDL_RWFromConstMem(keep->data(), static_cast<int>(keep->size()));
  if (!rw) return nullptr;
  // The font owns the stream from here on, and closes it (and with it the file) when it closes.
  TTF_Font* f = TTF_OpenFontRW(rw, 1, size);
  if (!f) return nullptr;
  auto face = std::make_unique<OpenFace>();
  face->ttf = f;
  face->bytes = std::move(keep);
  OpenFace* raw = face.get();
  faces[key] = std::move(face);
  return raw;
}

// The set's face with the set's size, weight and outline.
TTF_Font* Selected(const GlyphSet& set) {
  OpenFace& face = *set.face;
  if (face.selected != &set) {
    TTF_SetFontSize(face.ttf, set.size);
    TTF_SetFontStyle(face.ttf, set.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontOutline(face.ttf, set.outline);
    face.selected = &set;
  }
  return face.ttf;
}

GlyphSet* OpenSet(const FaceChoice& choice, int size, bool bold, int outline) {
  if ((choice.file.empty() && !choice.memory) || size <= 0) return nullptr;
  if (!g_ttfStarted) {
    if (TTF_Init() != 0) return nullptr;
    g_ttfStarted = true;
  }
  SetKey key{choice.file, choice.memory.get(), size, bold, outline};
  auto& sets = GlyphSets();
  auto it = sets.find(key);
  if (it != sets.end()) return it->second.get();
  OpenFace* face = OpenFaceOf(choice, size);
  if (!face) return nullptr;
  auto set = std::make_unique<GlyphSet>();
  set->face = face;
  set->id = static_cast<uint32_t>(sets.size() + 1);
  set->size = size;
  set->bold = bold;
  set->outline = std::max(0, outline);
  GlyphSet* raw = set.get();
  sets[key] = std::move(set);
  // A size the face cannot take fails here, as opening the face at it would have.
  if (TTF_SetFontSize(face->ttf, size) != 0) {
    face->selected = nullptr;
    sets.erase(key);
    return nullptr;
  }
  face->selected = nullptr;
  return raw;
}

// ---- Atlas -----------------------------------------------------------------------------

constexpr int kPageSide = 1024;      // the largest page
constexpr int kFirstPageSide = 256;  // pages start small and double up to the largest
constexpr size_t kMaxPages = 12;     // about 40 MB of glyphs; past that the atlas starts again
constexpr int kGap = 1;           // empty texels between glyphs, so linear sampling never bleeds
static_assert(kGap >= 1, "a glyph's ring of empty texels lies in the gap");

struct Page {
  std::shared_ptr<SharedTexture> tex;
  int side = kPageSide;
  int shelfX = kGap, shelfY = kGap, shelfH = 0;
};
std::vector<Page>& Pages() {
  static auto* pages = new std::vector<Page>;
  return *pages;
}

struct Glyph {
  bool rendered = false;
  bool drawable = false;  // rendered and not empty
  int advance = 0;
  int page = -1;
  SDL_Rect cell{0, 0, 0, 0};
  int offX = 0, offY = 0;  // where the cell's top-left lies from the pen
};
// (set id << 32 | code point), per antialiasing.
std::unordered_map<uint64_t, Glyph>& Glyphs(bool aa) {
  static auto* plain = new std::unordered_map<uint64_t, Glyph>;
  static auto* smooth = new std::unordered_map<uint64_t, Glyph>;
  return aa ? *smooth : *plain;
}

// ---- The batch -------------------------------------------------------------------------

struct Batch {
  std::shared_ptr<SharedTexture> page;
  int blendMode = 0;
  int blendParam = 255;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};
Batch& PendingBatch() {
  static auto* batch = new Batch;
  return *batch;
}

void ClearAtlas() {
  FlushGlyphBatch();
  Glyphs(false).clear();
  Glyphs(true).clear();
  Pages().clear();
}

// A page's texels are never cleared as a whole: each glyph is uploaded with the ring of
// empty texels around it, so everything a draw can sample is written, and the page's memory
// is only touched where glyphs are.
std::shared_ptr<SharedTexture> NewPageTexture(int side) {
  auto& s = S();
  if (!s.renderer) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
  if (!t) return nullptr;
  auto shared = std::make_shared<SharedTexture>();
  shared->texture = t;
  shared->width = side;
  shared->height = side;
  return shared;
}

// The side of the next page: each page twice the one before up to the largest, and large
// enough for the w x h cell. A text of a few lines fills only the first, small page, whose
// memory is all the renderer has to clear.
int NextPageSide(size_t pagesSoFar, int w, int h) {
  int side = kFirstPageSide;
  for (size_t i = 0; i < pagesSoFar && side < kPageSide; ++i) side *= 2;
  while (side < kPageSide && (w + 2 * kGap > side || h + 2 * kGap > side)) side *= 2;
  return side;
}

// A place for a w x h cell; false when the atlas cannot hold it.
bool Place(int w, int h, int* page, SDL_Rect* cell) {
  if (w + 2 * kGap > kPageSide || h + 2 * kGap > kPageSide) return false;
  auto& pages = Pages();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!pages.empty()) {
      Page& p = pages.back();
      if (p.shelfX + w + kGap > p.side) {
        p.shelfX = kGap;
        p.shelfY += p.shelfH + kGap;
        p.shelfH = 0;
      }
      if (p.shelfX + w + kGap <= p.side && p.shelfY + h + kGap <= p.side) {
        *page = static_cast<int>(pages.size()) - 1;
        *cell = SDL_Rect{p.shelfX, p.shelfY, w, h};
        p.shelfX += w + kGap;
        p.shelfH = std::max(p.shelfH, h);
        return true;
      }
    }
    if (pages.size() >= kMaxPages) ClearAtlas();
    Page fresh;
    fresh.side = NextPageSide(pages.size(), w, h);
    fresh.tex = NewPageTexture(fresh.side);
    if (!fresh.tex) return false;
    pages.push_back(std::move(fresh));
  }
  return false;
}

std::string EncodeUtf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The code point at text[*i], moving *i past it; a malformed byte stands for U+FFFD.
uint32_t NextCodePoint(const std::string& text, size_t* i) {
  const unsigned char c = static_cast<unsigned char>(text[*i]);
  const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || *i + n > text.size()) {
    ++*i;
    return 0xFFFD;
  }
  uint32_t cp = n == 1 ? c : c & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    const unsigned char cc = static_cast<unsigned char>(text[*i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++*i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  *i += n;
  return cp > 0x10FFFF ? 0xFFFD : cp;
}

Glyph& GlyphEntry(GlyphSet& set, bool aa, uint32_t cp) {
  auto [it, fresh] = Glyphs(aa).try_emplace((uint64_t{set.id} << 32) | cp);
  Glyph& g = it->second;
  if (fresh) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(Selected(set), cp, &minx, &maxx, &miny, &maxy, &adv) == 0) {
      g.advance = adv;
      g.offX = std::min(0, minx);
    }
  }
  return g;
}

// The glyph, rendered into the atlas when it is not there yet (a copy: placing a glyph may
// start the atlas again).
Glyph RenderedGlyph(GlyphSet& set, bool aa, uint32_t cp) {
  const uint64_t key = (uint64_t{set.id} << 32) | cp;
  Glyph metrics = GlyphEntry(set, aa, cp);
  if (metrics.rendered) return metrics;
  metrics.rendered = true;
  Glyphs(aa)[key] = metrics;
  if (cp < 0x20) return metrics;
  SDL_Surface* surf = TTF_RenderUTF8_Blended(Selected(set), EncodeUtf8(cp).c_str(), SDL_Color{255, 255, 255, 255});
  if (!surf) return metrics;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surf);
  if (!argb) return metrics;
  int page = -1;
  SDL_Rect cell;
  if (argb->w > 0 && argb->h > 0 && Place(argb->w, argb->h, &page, &cell)) {
    // The glyph and the ring of empty texels around it (in the gaps between cells).
    const int ringW = argb->w + 2;
    std::vector<uint32_t> pixels(static_cast<size_t>(ringW) * (argb->h + 2), 0);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        uint32_t a = row[x] >> 24;
        if (!aa) a = a >= 128 ? 255 : 0;  // plain fonts: every pixel fully on or off
        pixels[static_cast<size_t>(y + 1) * ringW + x + 1] = (a << 24) | (a << 16) | (a << 8) | a;
      }
    }
    SDL_UnlockSurface(argb);
    const SDL_Rect ring{cell.x - 1, cell.y - 1, ringW, argb->h + 2};
    SDL_UpdateTexture(Pages()[page].tex->texture, &ring, pixels.data(), ringW * 4);
    metrics.page = page;
    metrics.cell = cell;
    metrics.drawable = true;
    if (set.outline > 0) {
      // An outlined glyph is the body grown by the outline on every side.
      metrics.offX = -set.outline;
      metrics.offY = -set.outline;
    }
    Glyphs(aa)[key] = metrics;
  }
  SDL_FreeSurface(argb);
  return metrics;
}

SDL_Color VertexColour(uint32_t colour, int mode, int param, bool* skip) {
  auto& s = S();
  int r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
  if (mode == DX_BLEND_INVERSE) {
    r = 255 - r;
    g = 255 - g;
    b = 255 - b;
  }
  bool scaleByParam = mode != DX_BLEND_NONE;
  int p = scaleByParam ? std::clamp(param, 0, 255) : 255;
  *skip = scaleByParam && p == 0;
  r = r * std::clamp(s.tintR, 0, 255) / 255;
  g = g * std::clamp(s.tintG, 0, 255) / 255;
  b = b * std::clamp(s.tintB, 0, 255) / 255;
  r = (r * p + 127) / 255;
  g = (g * p + 127) / 255;
  b = (b * p + 127) / 255;
  return SDL_Color{Uint8(r), Uint8(g), Uint8(b), Uint8(p)};
}

void AddQuad(const std::shared_ptr<SharedTexture>& page, int mode, int param, const SDL_FPoint corners[4],
             const SDL_Rect& cell, SDL_Color colour) {
  Batch& b = PendingBatch();
  if (b.page != page || b.blendMode != mode || b.blendParam != param) {
    FlushGlyphBatch();
    b.page = page;
    b.blendMode = mode;
    b.blendParam = param;
  }
  const float u0 = float(cell.x) / page->width, v0 = float(cell.y) / page->height;
  const float u1 = float(cell.x + cell.w) / page->width, v1 = float(cell.y + cell.h) / page->height;
  const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  int base = static_cast<int>(b.vertices.size());
  for (int i = 0; i < 4; ++i) b.vertices.push_back(SDL_Vertex{corners[i], colour, uv[i]});
  for (int i : {0, 1, 2, 0, 2, 3}) b.indices.push_back(base + i);
}

// ---- Font records ----------------------------------------------------------------------

struct FontRecord {
  std::string face;  // as asked
  FaceChoice choice;
  int size = 16;
  int thickness = 6;
  int type = 0;  // bit 0 outlined, bit 1 anti-aliased
  int edgeSize = 1;
  GlyphSet* body = nullptr;
  GlyphSet* edge = nullptr;
  bool Edged() const { return (type & 1) && edgeSize > 0; }
  bool Smooth() const { return (type & 2) != 0; }
};

bool Open(FontRecord& f) {
  if (f.body) return true;
  bool bold = f.thickness >= 7;
  f.body = OpenSet(f.choice, f.size, bold, 0);
  if (!f.body) return false;
  if (f.Edged()) f.edge = OpenSet(f.choice, f.size, bold, f.edgeSize);
  return true;
}

FontRecord& DefaultFont() {
  static auto* f = new FontRecord;
  return *f;
}
bool g_defaultReady = false;

FontRecord& ReadyDefault() {
  FontRecord& f = DefaultFont();
  if (!g_defaultReady) {
    if (f.face.empty()) f.face = "ＭＳ ゴシック";
    f.choice = Resolve(f.face);
    f.body = f.edge = nullptr;
    g_defaultReady = true;
  }
  return f;
}

HandleStore<FontRecord>& Fonts() {
  static auto* fonts = new HandleStore<FontRecord>;
  return *fonts;
}

int Measure(FontRecord& f, const std::string& text) {
  if (text.empty()) return 0;
  if (!Open(f)) return 0;
  int w = 0;
  for (size_t i = 0; i < text.size();) w += GlyphEntry(*f.body, f.Smooth(), NextCodePoint(text, &i)).advance;
  return w;
}

// Puts a text's glyphs into the batch: (x, y) is the top-left of the first glyph's line, the
// run scaled by (sx, sy) and turned by angle about (x, y).
int DrawRun(FontRecord& f, float x, float y, const std::string& text, uint32_t colour, uint32_t edgeColour,
            float sx, float sy, double angle) {
  auto& s = S();
  if (!s.renderer) return -1;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(angle))
    return -1;
  if (!Open(f)) return -1;
  if (text.empty() || sx == 0 || sy == 0) return 0;
  if (sy != 1.0f || angle != 0 || y != std::floor(y)) BeforeInexactDraw();
  int mode = s.blendMode == DX_BLEND_INVERSE ? DX_BLEND_ALPHA : s.blendMode;
  int param = s.blendParam;
  bool skip = false;
  SDL_Color body = VertexColour(colour, s.blendMode, param, &skip);
  if (skip) return 0;
  SDL_Color edge = VertexColour(edgeColour, s.blendMode, param, &skip);
  const float c = float(std::cos(angle)), sn = float(std::sin(angle));
  const bool aa = f.Smooth();
  auto emit = [&](GlyphSet& set, SDL_Color col) {
    float pen = 0;
    for (size_t i = 0; i < text.size();) {
      const uint32_t cp = NextCodePoint(text, &i);
      // The pen follows the body's advances, so outlines and bodies stay together.
      const int advance = GlyphEntry(*f.body, aa, cp).advance;
      const Glyph g = RenderedGlyph(set, aa, cp);
      if (g.drawable) {
        const float gx = pen + g.offX, gy = float(g.offY);
        const float xs[4] = {gx, gx + g.cell.w, gx + g.cell.w, gx};
        const float ys[4] = {gy, gy, gy + g.cell.h, gy + g.cell.h};
        SDL_FPoint corners[4];
        for (int i = 0; i < 4; ++i) {
          const float dx = xs[i] * sx, dy = ys[i] * sy;
          corners[i] = SDL_FPoint{x + dx * c - dy * sn, y + dx * sn + dy * c};
        }
        AddQuad(Pages()[g.page].tex, mode, param, corners, g.cell, col);
      }
      pen += advance;
    }
  };
  if (f.edge) emit(*f.edge, edge);
  emit(*f.body, body);
  return 0;
}

}  // namespace

void FlushGlyphBatch() {
  FlushImageBatch();  // image copies waiting since before these glyphs go first
  Batch& b = PendingBatch();
  if (b.vertices.empty()) return;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  vertices.swap(b.vertices);
  indices.swap(b.indices);
  std::shared_ptr<SharedTexture> page = std::move(b.page);
  b.page.reset();
  auto& s = S();
  if (!s.renderer || !page) return;
  const int mode = s.blendMode, param = s.blendParam, r = s.tintR, g = s.tintG, bl = s.tintB;
  s.blendMode = b.blendMode;
  s.blendParam = b.blendParam;
  s.tintR = s.tintG = s.tintB = 255;
  SDL_Texture* tex = TextureForDraw(*page, 1);
  if (tex) {
    SDL_RenderGeometry(s.renderer, tex, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
  }
  s.blendMode = mode;
  s.blendParam = param;
  s.tintR = r;
  s.tintG = g;
  s.tintB = bl;
}

void FontShutdown() {
  PendingBatch() = Batch{};
  Glyphs(false).clear();
  Glyphs(true).clear();
  Pages().clear();
  for (int h : Fonts().Handles()) CloseFont(h);
  CloseGlyphSets();
  DefaultFont().body = DefaultFont().edge = nullptr;
  g_defaultReady = false;
  if (g_ttfStarted) {
    TTF_Quit();
    g_ttfStarted = false;
  }
}

bool CloseFont(int handle) {
  if (!Fonts().erase(handle)) return false;
  ReleaseHandle(handle);
  return true;
}

}  // namespace dxi

void DxSetDefaultFontFace(const std::string& utf8Face, int charset) {
  auto& f = dxi::DefaultFont();
  if (f.face == utf8Face && dxi::g_defaultReady) return;
  f.face = utf8Face;
  dxi::g_defaultReady = false;
}

void DxSetDefaultFontSize(int size) {
  if (size > 0 && size <= 512 && dxi::DefaultFont().size != size) {
    dxi::DefaultFont().size = size;
    dxi::g_defaultReady = false;
  }
}

void DxSetDefaultFontThickness(int thickness) {
  if (dxi::DefaultFont().thickness != thickness) {
    dxi::DefaultFont().thickness = thickness;
    dxi::g_defaultReady = false;
  }
}

void DxSetDefaultFontType(int type) {
  if (dxi::DefaultFont().type != type) {
    dxi::DefaultFont().type = type;
    dxi::g_defaultReady = false;
  }
}

int DxGetDefaultFontSize() { return dxi::DefaultFont().size; }
std::string DxGetDefaultFontFace() { return dxi::DefaultFont().face; }
int DxGetDefaultFontThickness() { return dxi::DefaultFont().thickness; }
int DxGetDefaultFontType() { return dxi::DefaultFont().type; }

int DxMeasureText(const std::string& utf8) { return dxi::Measure(dxi::ReadyDefault(), utf8); }

int DxDrawText(int x, int y, const std::string& utf8, uint32_t color) {
  return dxi::DrawRun(dxi::ReadyDefault(), float(x), float(y), utf8, color, 0xFF000000u, 1, 1, 0);
}

int DxCreateFont(const std::string& utf8Face, int size, int thickness, int type, int edgeSize) {
  dxi::FontRecord f;
  f.face = utf8Face.empty() ? dxi::ReadyDefault().face : utf8Face;
  f.size = size > 0 ? std::min(size, 512) : dxi::DefaultFont().size;
  f.thickness = thickness >= 0 ? thickness : dxi::DefaultFont().thickness;
  f.type = type >= 0 ? type : dxi::DefaultFont().type;
  f.edgeSize = edgeSize >= 0 ? std::min(edgeSize, 16) : 1;
  f.choice = dxi::Resolve(f.face);
  if (!f.choice.exact) return -1;  // a face name nobody has: the caller chooses the stand-in
  if (!dxi::Open(f)) return -1;
  int h = dxi::NewHandle(dxi::HandleKind::Font);
  if (h < 0) return -1;
  dxi::Fonts()[h] = f;
  return h;
}

int DxMeasureTextWithFont(const std::string& utf8, int font) {
  dxi::FontRecord* f = dxi::Fonts().Find(font);
  return f ? dxi::Measure(*f, utf8) : -1;
}

int DxDrawTextWithFont(int x, int y, const std::string& utf8, uint32_t color, int font, uint32_t edgeColor) {
  dxi::FontRecord* f = dxi::Fonts().Find(font);
  return f ? dxi::DrawRun(*f, float(x), float(y), utf8, color, edgeColor, 1, 1, 0) : -1;
}

int DxDrawTextScaled(float x, float y, const std::string& utf8, uint32_t color, int font, uint32_t edgeColor,
                     float scaleX, float scaleY) {
  dxi::FontRecord* f = dxi::Fonts().Find(font);
  return f ? dxi::DrawRun(*f, x, y, utf8, color, edgeColor, scaleX, scaleY, 0) : -1;
}

int DxDrawTextRotated(float x, float y, const std::string& utf8, uint32_t color, int font, uint32_t edgeColor,
                      float scaleX, float scaleY, double angleRad) {
  dxi::FontRecord* f = dxi::Fonts().Find(font);
  return f ? dxi::DrawRun(*f, x, y, utf8, color, edgeColor, scaleX, scaleY, angleRad) : -1;
}

int DxGetFontSize(int font) {
  dxi::FontRecord* f = dxi::Fonts().Find(font);
  return f ? f->size : -1;
}

int DxIsFontValid(int font) { return dxi::Fonts().Find(font) ? 1 : 0; }

int DxFontUsesTextureCache(int font) {
  dxi::FontRecord* f = dxi::Fonts().Find(font);
  if (!f) return 0;
  // A glyph cell must fit a page of the atlas.
  int side = f->size * 2 + 2 * (f->Edged() ? f->edgeSize : 0);
  return side + 2 * dxi::kGap <= dxi::kPageSide ? 1 : 0;
}

void DxFlushTextBatch() { dxi::FlushGlyphBatch(); }

int DxFontCount() { return static_cast<int>(dxi::Fonts().size()); }

void DxInitFonts() {
  dxi::FlushGlyphBatch();
  for (int h : dxi::Fonts().Handles()) dxi::CloseFont(h);
  dxi::g_defaultReady = false;
}

int DxIsFontInstalled(const std::string& utf8Face, int charset) {
  (void)charset;  // every font is used through Unicode
  if (utf8Face.empty()) return 0;
  return dxi::Resolve(utf8Face).exact ? 1 : 0;
}

void DxLoadFontConfiguration() { dxi::FcReady(); }

int DxAddFontFile(const std::string& utf8Path) {
  if (!dxi::FcReady()) return -1;
  if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(utf8Path.c_str())) != FcTrue) return -1;
  dxi::AddedFontFiles().insert(dxi::RealPath(utf8Path));
  dxi::ResolveCache().clear();
  return 0;
}

int DxAddFontFromMemory(std::vector<uint8_t> bytes, const std::vector<std::string>& familyNames) {
  if (bytes.empty() || familyNames.empty() || bytes.size() > size_t{1} << 30) return -1;
  auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  for (const std::string& name : familyNames) dxi::MemoryFonts().push_back({name, shared});
  dxi::ResolveCache().clear();
  return 0;
}

void DxRemoveAddedFonts() {
  DxInitFonts();
  // Glyph sets of removed fonts go too: their files or bytes are no longer ours to read.
  dxi::FlushGlyphBatch();
  dxi::Glyphs(false).clear();
  dxi::Glyphs(true).clear();
  dxi::Pages().clear();
  dxi::CloseGlyphSets();
  dxi::DefaultFont().body = dxi::DefaultFont().edge = nullptr;
  dxi::MemoryFonts().clear();
  dxi::AddedFontFiles().clear();
  if (dxi::FcReady()) FcConfigAppFontClear(nullptr);
  dxi::ResolveCache().clear();
  dxi::g_defaultReady = false;
}

int DxCharByteLength(const char* text, size_t bytesLeft, int codePage) {
  if (!text || bytesLeft == 0) return 0;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  size_t n = 1;
  if (codePage == 65001) {
    n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
  } else if (codePage == 932) {
    n = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
  } else if (codePage == 936 || codePage == 949 || codePage == 950) {
    n = c >= 0x81 && c <= 0xFE ? 2 : 1;
  }
  return static_cast<int>(std::min(n, bytesLeft));
}

std::string DxResolveFontFamily(const std::string& utf8Face) { return dxi::Resolve(utf8Face).family; }
