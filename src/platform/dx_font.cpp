// Fonts: SDL2_ttf over files found by fontconfig. Face names that games ask for
// (mostly Windows families) map to installed Japanese-capable families.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <tuple>

#include "platform/dx.h"
#include "platform/dx_internal.h"

namespace dxi {

struct Font {
  std::string face;     // as asked
  std::string family;   // installed family used
  std::string file;
  int size = 16;
  int thickness = 6;
  int type = 0;         // bit 0 edged, bit 1 anti-aliased
  int edgeSize = 1;
};

namespace {

struct FaceChoice {
  std::string family;
  std::string file;
};

// Windows family names games name, and the installed family that stands in for each.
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
    {"Arial", "IPAPGothic"},             {"Tahoma", "IPAPGothic"},
    {"Verdana", "IPAPGothic"},           {"Times New Roman", "IPAPMincho"},
    {"Courier New", "IPAGothic"},        {"MS Sans Serif", "IPAPGothic"},
};

std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool FcReady() {
  static bool ok = FcInit() == FcTrue;
  return ok;
}

bool FamilyInstalled(const std::string& family) {
  if (!FcReady() || family.empty()) return false;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return found;
}

// The best installed font for a family, preferring Japanese coverage.
FaceChoice MatchFamily(const std::string& family) {
  FaceChoice choice;
  if (!FcReady()) return choice;
  FcPattern* pat = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      choice.file = reinterpret_cast<const char*>(file);
    }
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam) {
      choice.family = reinterpret_cast<const char*>(fam);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return choice;
}

FaceChoice Resolve(const std::string& askedFace) {
  static std::map<std::string, FaceChoice> cache;
  auto it = cache.find(askedFace);
  if (it != cache.end()) return it->second;
  std::string face = askedFace;
  if (!face.empty() && face[0] == '@') face.erase(0, 1);  // vertical-writing variant
  std::string target;
  if (FamilyInstalled(face)) {
    target = face;
  } else {
    std::string lower = LowerAscii(face);
    for (const Alias& a : kAliases) {
      if (LowerAscii(a.face) == lower) {
        target = a.family;
        break;
      }
    }
    if (target.empty()) {
      bool serif = face.find("明朝") != std::string::npos || lower.find("mincho") != std::string::npos ||
                   lower.find("serif") != std::string::npos;
      target = serif ? "IPAMincho" : "IPAGothic";
    }
  }
  FaceChoice choice = MatchFamily(target);
  if (choice.file.empty()) choice = MatchFamily("");
  cache[askedFace] = choice;
  return choice;
}

// TTF_Font per (file, size, bold, outline).
using FontKey = std::tuple<std::string, int, bool, int>;
std::map<FontKey, TTF_Font*>& FontCache() {
  // Never destroyed: fonts still open at exit stay reachable.
  static auto* cache = new std::map<FontKey, TTF_Font*>;
  return *cache;
}

// Our own reference on SDL_ttf (it counts them), so that others starting and ending it
// never end it under our open fonts.
bool g_ttfStarted = false;

TTF_Font* OpenTtf(const std::string& file, int size, bool bold, int outline) {
  if (file.empty() || size <= 0) return nullptr;
  if (!g_ttfStarted) {
    if (TTF_Init() != 0) return nullptr;
    g_ttfStarted = true;
  }
  FontKey key{file, size, bold, outline};
  auto& cache = FontCache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), size);
  if (f) {
    if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (outline > 0) TTF_SetFontOutline(f, outline);
  }
  cache[key] = f;  // a failure is remembered too
  return f;
}

// Rendered texts, white on transparent, as textures (keyed by font and text).
struct TextTexture {
  std::shared_ptr<SharedTexture> tex;
};
using TextKey = std::tuple<TTF_Font*, bool, std::string>;
std::map<TextKey, TextTexture>& TextCache() {
  static auto* cache = new std::map<TextKey, TextTexture>;
  return *cache;
}
constexpr size_t kTextCacheLimit = 512;
constexpr int64_t kTextCachePixelLimit = int64_t{16} << 20;  // 64 MB of texture
int64_t g_textCachePixels = 0;

std::shared_ptr<SharedTexture> RenderWhite(TTF_Font* font, bool antiAliased, const std::string& text) {
  auto& cache = TextCache();
  TextKey key{font, antiAliased, text};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.tex;
  SDL_Surface* surf = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surf) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surf);
  if (!argb) return nullptr;
  if (!antiAliased) {
    // Plain fonts: every pixel fully on or off.
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < argb->w; ++x) row[x] = (row[x] >> 24) >= 128 ? 0xFFFFFFFFu : 0u;
    }
    SDL_UnlockSurface(argb);
  }
  int handle = ImageFromStraightSurface(argb);
  SDL_FreeSurface(argb);
  if (handle < 0) return nullptr;
  std::shared_ptr<SharedTexture> tex = Images()[handle].tex;
  Images().erase(handle);
  ReleaseHandle(handle);
  int64_t pixels = int64_t{tex->width} * tex->height;
  if (cache.size() >= kTextCacheLimit || g_textCachePixels + pixels > kTextCachePixelLimit) {
    cache.clear();
    g_textCachePixels = 0;
  }
  cache[key] = TextTexture{tex};
  g_textCachePixels += pixels;
  return tex;
}

Font& DefaultFont() {
  static Font f = [] {
    Font d;
    d.face = "ＭＳ ゴシック";
    return d;
  }();
  return f;
}

std::map<int, Font>& Fonts() {
  static auto* fonts = new std::map<int, Font>;
  return *fonts;
}

void Fill(Font& f) {
  if (f.file.empty()) {
    FaceChoice c = Resolve(f.face);
    f.family = c.family;
    f.file = c.file;
  }
}

TTF_Font* BodyTtf(Font& f) {
  Fill(f);
  return OpenTtf(f.file, f.size, f.thickness >= 7, 0);
}

int Measure(Font& f, const std::string& text) {
  if (text.empty()) return 0;
  TTF_Font* ttf = BodyTtf(f);
  int w = 0, h = 0;
  if (!ttf || TTF_SizeUTF8(ttf, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

int DrawWhiteTexture(SharedTexture& t, float x, float y, uint32_t color) {
  auto& s = S();
  int savedR = s.tintR, savedG = s.tintG, savedB = s.tintB, savedMode = s.blendMode;
  int r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
  if (s.blendMode == DX_BLEND_INVERSE) {
    // Text is one colour: its inverse is the inverted colour, alpha-blended.
    r = 255 - r;
    g = 255 - g;
    b = 255 - b;
    s.blendMode = DX_BLEND_ALPHA;
  }
  s.tintR = savedR * r / 255;
  s.tintG = savedG * g / 255;
  s.tintB = savedB * b / 255;
  SDL_Texture* tex = TextureForDraw(t, 1);
  s.tintR = savedR;
  s.tintG = savedG;
  s.tintB = savedB;
  s.blendMode = savedMode;
  if (!tex) return 0;
  SDL_FRect dst{x, y, float(t.width), float(t.height)};
  SDL_RenderCopyF(s.renderer, tex, nullptr, &dst);
  return 0;
}

int Draw(Font& f, int x, int y, const std::string& text, uint32_t color, uint32_t edgeColor) {
  if (!S().renderer) return -1;
  if (text.empty()) return 0;
  TTF_Font* body = BodyTtf(f);
  if (!body) return -1;
  bool aa = (f.type & 2) != 0;
  if ((f.type & 1) && f.edgeSize > 0) {
    TTF_Font* outline = OpenTtf(f.file, f.size, f.thickness >= 7, f.edgeSize);
    if (outline) {
      auto edge = RenderWhite(outline, aa, text);
      if (edge) DrawWhiteTexture(*edge, float(x - f.edgeSize), float(y - f.edgeSize), edgeColor);
    }
  }
  auto tex = RenderWhite(body, aa, text);
  if (!tex) return -1;
  return DrawWhiteTexture(*tex, float(x), float(y), color);
}

}  // namespace

void FontShutdown() {
  TextCache().clear();
  g_textCachePixels = 0;
  for (auto& [key, f] : FontCache()) {
    if (f) TTF_CloseFont(f);
  }
  FontCache().clear();
  if (g_ttfStarted) {
    TTF_Quit();
    g_ttfStarted = false;
  }
  std::vector<int> handles;
  for (auto& [h, f] : Fonts()) handles.push_back(h);
  for (int h : handles) CloseFont(h);
}

bool CloseFont(int handle) {
  if (!Fonts().erase(handle)) return false;
  ReleaseHandle(handle);
  return true;
}

}  // namespace dxi

void DxSetDefaultFontFace(const std::string& utf8Face, int charset) {
  auto& f = dxi::DefaultFont();
  if (f.face == utf8Face) return;
  f.face = utf8Face;
  f.file.clear();
}

void DxSetDefaultFontSize(int size) {
  if (size > 0 && size <= 512) dxi::DefaultFont().size = size;
}

void DxSetDefaultFontThickness(int thickness) { dxi::DefaultFont().thickness = thickness; }
void DxSetDefaultFontType(int type) { dxi::DefaultFont().type = type & 3; }
int DxGetDefaultFontSize() { return dxi::DefaultFont().size; }

int DxMeasureText(const std::string& utf8) { return dxi::Measure(dxi::DefaultFont(), utf8); }

int DxDrawText(int x, int y, const std::string& utf8, uint32_t color) {
  return dxi::Draw(dxi::DefaultFont(), x, y, utf8, color, 0xFF000000u);
}

int DxCreateFont(const std::string& utf8Face, int size, int thickness, int type, int edgeSize) {
  dxi::Font f;
  f.face = utf8Face.empty() ? dxi::DefaultFont().face : utf8Face;
  f.size = size > 0 ? std::min(size, 512) : dxi::DefaultFont().size;
  f.thickness = thickness >= 0 ? thickness : dxi::DefaultFont().thickness;
  f.type = type >= 0 ? (type & 3) : dxi::DefaultFont().type;
  f.edgeSize = edgeSize >= 0 ? std::min(edgeSize, 16) : 1;
  dxi::Fill(f);
  if (f.file.empty()) return -1;
  int h = dxi::NewHandle(dxi::HandleKind::Font);
  dxi::Fonts()[h] = f;
  return h;
}

int DxMeasureTextWithFont(const std::string& utf8, int font) {
  auto it = dxi::Fonts().find(font);
  if (it == dxi::Fonts().end()) return -1;
  return dxi::Measure(it->second, utf8);
}

int DxDrawTextWithFont(int x, int y, const std::string& utf8, uint32_t color, int font,
                       uint32_t edgeColor) {
  auto it = dxi::Fonts().find(font);
  if (it == dxi::Fonts().end()) return -1;
  return dxi::Draw(it->second, x, y, utf8, color, edgeColor);
}

std::string DxResolveFontFamily(const std::string& utf8Face) { return dxi::Resolve(utf8Face).family; }

void DxResetFonts() {
  std::vector<int> handles;
  for (auto& [h, f] : dxi::Fonts()) handles.push_back(h);
  for (int h : handles) dxi::CloseFont(h);
  dxi::DefaultFont() = dxi::Font{};
  dxi::DefaultFont().face = "ＭＳ ゴシック";
}
