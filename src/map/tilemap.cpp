/*
 * Draws the map's tile layers for the screen and answers queries about autotile pieces. A Tilemap
 * loads the chip and autotile images the map names and sorts chips into draw groups by attribute
 * bits; DrawLayers walks the visible screen cells and hands each to DrawCell, which draws layers
 * upward until it meets a chip of a later pass's group. drawnLayer records the highest layer drawn
 * per screen cell: pass 0 clears it, pass 1 draws one row and resumes above it. A negative chip
 * number sets TilemapFatalError and stops drawing.
 */
#include "map/tilemap.h"

#include <algorithm>
#include <cstdlib>

#include "display/scene_requests.h"
#include "display/screen_mask.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/message_lookup.h"
#include "gamedata/screen_size.h"
#include "map/game_map.h"
#include "map/map_draw_seams.h"
#include "map/map_units.h"
#include "map/map_view.h"
#include "platform/dx.h"

// firstColumn at -100000 tells DrawLayers to count the screen cells again and reallocate
// drawnLayer.
TilemapDrawState TilemapDrawing;
bool TilemapFatalError = false;

namespace {

// A layer value below this is a plain chip; otherwise value / 100000 is the autotile kind and
// value % 100000 its four-digit shape.
constexpr int kCellsPerAutotileKind = 100000;

const ImageCacheEntry* CacheEntry(int index) {
  if (index < 0 || index >= static_cast<int>(ImageCache.entries.size())) return nullptr;
  return &ImageCache.entries[index];
}

int HandleAt(const ImageCacheEntry* e, int i) {
  if (!e || i < 0 || i >= static_cast<int>(e->handles.size())) return 0;
  return e->handles[i];
}

void ReportImageSize(const std::string& message) {
  ReportError(true, message, LookUpMessage(L"このままでは強制終了の可能性があります。"),
              LookUpMessage(L"「タイルセット設定」で適切なタイル用ファイルを選択してください"));
}

int PositiveMod(int a, int m) {
  if (m <= 0) return 0;
  int r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

void ResetTilemapDrawing() { TilemapDrawing.firstColumn = -100000; }

// The number after "_FRAME=" (seven characters) is ticks per frame, capped at 1000000 and raised
// to at least 1; a name without the mark keeps current, and the mark without digits gives 1.
int AutotileFrameTicksFromName(const std::string& name, int current) {
  const size_t at = name.find("_FRAME=");
  if (at == std::string::npos) return current;
  const char* digits = name.c_str() + at + 7;
  long v = std::strtol(digits, nullptr, 10);
  if (v > 1000000) v = 1000000;
  return v < 1 ? 1 : static_cast<int>(v);
}

// Handle indexes of the four half-cell squares in frame f of F: a row of half cells holds 2F
// squares, the upper quarters take half-row 2·digit, the lower ones 2·digit+1, and the +1 skips
// handle 0. Shape 1234, f 0, F 1 gives 5, 10, 15, 20.
std::array<int, 4> Tilemap::AutotileSquares(int shape, int f, int F) {
  const int a = shape / 1000 % 10, b = shape % 1000 / 100, d3 = shape % 100 / 10, d4 = shape % 10;
  return {2 * (f + 2 * F * a) + 1, 2 * (f + 2 * F * b) + 2, 2 * (f + F * (2 * d3 + 1)) + 1,
          2 * (f + F * (2 * d4 + 1)) + 2};
}

Tilemap::Tilemap() {
  chipImageIndex = -1;
  autotileLoaded.fill(false);
  drawGroup.assign(GameMap.chipAttributes.size(), 0);
  BuildAttributes();
  viewX = viewY = 0;
}

void Tilemap::BuildAttributes() {
  autotileFrameTicks.fill(20);
  LoadImages();
  const IntList& attributes = GameMap.chipAttributes;
  if (drawGroup.size() < attributes.size()) drawGroup.resize(attributes.size(), 0);
  // Bit 0x10 puts a chip in group 2 and wins over 0x100 (group 1); DrawCell draws a chip only in
  // passes not below its group.
  for (size_t i = 0; i < attributes.size(); ++i)
    drawGroup[i] = (attributes[i] & 0x10) ? 2 : (attributes[i] & 0x100) ? 1 : 0;
}

void Tilemap::LoadImages() {
  chipImageName = GameMap.chipImageName;
  for (int i = 0; i < kAutotileImages; ++i) autotileNames[i] = GameMap.autotileImageNames[i];
  chipImageIndex = -1;
  const int C = ChipSize;
  if (!chipImageName.empty() && LoadGraphic(C, C, chipImageName, 1)) {
    auto it = ImageCache.index.find(chipImageName);
    if (it != ImageCache.index.end()) chipImageIndex = it->second;
    int w = 0, h = 0;
    DxGetImageSize(HandleAt(CacheEntry(chipImageIndex), 0), &w, &h);
    if (w != 8 * C)
      ReportImageSize(FormatMessageText(
          LookUpMessage(L"基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル"), 8 * C, w));
    // Eight chips per image row plus the 32 entries before the first chip, since DrawCell reads
    // chip c's group at c + 32; 16 rows of chips need 160.
    const size_t need = static_cast<size_t>(h / std::max(1, C)) * 8 + 32;
    if (GameMap.chipAttributes.size() < need) GameMap.chipAttributes.resize(need, 0);
  }
  for (int i = 0; i < kAutotileImages; ++i) {
    // Autotile image i serves kind i + 2; kind 1 has no image and DrawCell skips it.
    const int n = i + 2;
    autotileImageIndex[i] = 0;
    autotileFrameCount[n] = 0;
    if (autotileNames[i].empty()) {
      autotileLoaded[i] = false;
      continue;
    }
    // A named autotile counts as loaded even when its image fails; its frame count then stays 0
    // and DrawCell draws nothing for it.
    autotileLoaded[i] = true;
    if (!LoadGraphic(std::max(1, C / 2), std::max(1, C / 2), autotileNames[i], 1)) continue;
    auto it = ImageCache.index.find(autotileNames[i]);
    if (it != ImageCache.index.end()) autotileImageIndex[i] = it->second;
    int w = 0, h = 0;
    DxGetImageSize(HandleAt(CacheEntry(autotileImageIndex[i]), 0), &w, &h);
    autotileFrameCount[n] = w / std::max(1, C);
    if (w < C || h < 5 * C)
      ReportImageSize(FormatMessageText(
          LookUpMessage(L"オートタイル「%s」が既定値より小さいサイズです！ => 横%d x 縦%dピクセル(既定 %d x %d)"),
          autotileNames[i].c_str(), w, h, C, 5 * C));
    autotileFrameTicks[n] = AutotileFrameTicksFromName(autotileNames[i], autotileFrameTicks[n]);
  }
}

void Tilemap::Place(int handle, int x1, int y1, int x2, int y2) {
  if (handle <= 0) return;
  const int S = std::max(1, ScreenScale), Z = GameMap.zoomPercent;
  if (S == 1 && Z == 100) {
    DxDrawImage(x1, y1, handle, 1);
    return;
  }
  // Scales by S and moves away from the centre by the zoom: S 2, Z 200, centre 100, v 150 gives
  // (300 - 200)·1 + 300 = 400.
  auto zoom = [&](double v, int centre) { return (S * v - S * centre) * (Z - 100) / 100.0 + S * v; };
  const double ax = zoom(x1, GameMap.zoomCenterX), ay = zoom(y1, GameMap.zoomCenterY);
  const double bx = zoom(x2, GameMap.zoomCenterX), by = zoom(y2, GameMap.zoomCenterY);
  if (TileSmoothing())
    DxDrawImageStretchedF(float(ax), float(ay), float(bx), float(by + S * Z / 200.0), handle, 1);
  else
    DxDrawImageStretched(int(ax), int(ay), int(bx), int(by), handle, 1);
}

void Tilemap::DrawCell(int pass, int r, int q, int tx, int ty, int x1, int y1) {
  const int C = ChipSize;
  const IntTableList& layers = GameMap.mapData.layers;
  const int layerLimit = std::min<int>({GameMap.mapData.layerCount, MapLayerSetting(), int(layers.size())});
  // The highest layer already drawn at this screen cell; the loop starts above it.
  int32_t& drawn = drawnLayer[static_cast<size_t>(r + TilemapDrawing.rowOffset) * drawnColumns + q +
                              TilemapDrawing.columnOffset];
  const ImageCacheEntry* chips = CacheEntry(chipImageIndex);
  const int N = chips ? static_cast<int>(chips->handles.size()) : 0;
  for (int L = drawn + 1; L < layerLimit; ++L) {
    if (tx >= static_cast<int>(layers[L].size()) || ty >= static_cast<int>(layers[L][tx].size())) continue;
    const int c = layers[L][tx][ty];
    if (c < 0) {
      ReportError(true, LookUpMessage(L"【エラー】"),
                  LookUpMessage(L"存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチップで上書きしてください"),
                  FormatMessageText(LookUpMessage(L"　=>　タイルID %d 　座標(レイヤー%d X:%d Y:%d)"), c, L + 1, tx, ty));
      // The game ends in order (queued save writes and settings are kept) and the
      // process then exits with status 1.
      TilemapFatalError = true;
      AskScene(-1);
      return;
    }
    if (c < kCellsPerAutotileKind) {
      // Handle c + 1 must exist, so chips from N - 1 on are left out.
      if (c >= N - 1) continue;
      const size_t group = static_cast<size_t>(c) + 32;
      if (group >= drawGroup.size()) continue;
      // A later pass's chip ends this cell without marking the layer, so that pass resumes at this
      // layer.
      if (drawGroup[group] > pass) return;
      drawn = L;
      Place(chips->handles[c + 1], x1, y1, x1 + C, y1 + C);
      continue;
    }
    const int n = c / kCellsPerAutotileKind;
    if (n >= kAutotileKinds) continue;
    if (static_cast<size_t>(n - 1) < drawGroup.size() && drawGroup[n - 1] > pass) return;
    if (n == 1 || !autotileLoaded[n - 2]) continue;
    drawn = L;
    const int F = autotileFrameCount[n];
    if (F <= 0) continue;
    const ImageCacheEntry* squares = CacheEntry(autotileImageIndex[n - 2]);
    // Every autotile of a kind shows the same frame: the animation clock divided by the kind's
    // ticks, wrapped by its frame count.
    const int f = (GameMap.animationClock / std::max(1, autotileFrameTicks[n])) % F;
    const auto sq = AutotileSquares(c - n * kCellsPerAutotileKind, f, F);
    const int h = C / 2;
    const int dx[4] = {0, h, 0, h}, dy[4] = {0, 0, h, h};
    for (int k = 0; k < 4; ++k) {
      const int handle = HandleAt(squares, sq[k]);  // a shape row the image lacks is left out
      if (handle) Place(handle, x1 + dx[k], y1 + dy[k], x1 + dx[k] + h, y1 + dy[k] + h);
    }
  }
}

void Tilemap::DrawLayers(int pass, int mapRow) {
  if (ScreenMask.MaskLayerCreated == 1) {
    const int mask = TileLayerMaskSetting();
    if (mask == -1 || mask == 0) DxEnableMask(0);
    if (mask == 1) DxEnableMask(1);
  }
  if (chipImageName != GameMap.chipImageName) BuildAttributes();
  if (GameMap.zoomPercent <= 0) return;
  const int C = std::max(1, ChipSize);
  const int W = GameMap.GetWidth(), H = GameMap.GetHeight();
  if (W < 1 || H < 1) return;
  const int HC = H * C;
  // Pass 0 folds viewY into 0 .. HC - 1 before applying the shake; pass 1 folds with % alone and
  // can stay negative.
  if (pass == 0) {
    viewY = PositiveMod(viewY, HC) - GameMap.shakeOffsetY;
    viewX -= GameMap.shakeOffsetX;
  } else {
    viewY = viewY % HC;
  }
  DxSetBlendMode(DX_BLEND_NONE, 255);
  auto& st = TilemapDrawing;
  if (st.firstColumn == -100000) {
    const int S = std::max(1, ScreenScale);
    auto count = [&](int screen) {
      const int V = screen / S;
      // Cells to cover the screen plus one, and one more unless 32 spare pixels remain: 480 pixels
      // of 16-pixel chips give 31, then 32.
      int n = (V + C - 1) / C + 1;
      if (V + 32 > n * C) ++n;
      return n;
    };
    st.rows = count(ScreenHeight);
    st.columns = count(ScreenWidth);
    st.firstRow = st.firstColumn = -1;
    // One drawnLayer entry per screen cell drawn: rows firstRow .. rows - 1 and the
    // one a pass-1 row may name past them, columns firstColumn .. columns - 1.
    drawnColumns = st.columns + st.columnOffset;
    drawnLayer.assign(static_cast<size_t>(st.rows + st.rowOffset + 1) * drawnColumns, -1);
  }
  if (pass == 0) std::fill(drawnLayer.begin(), drawnLayer.end(), -1);
  const int drawnRows = static_cast<int>(drawnLayer.size()) / std::max(1, drawnColumns);
  auto drawRow = [&](int r) -> bool {
    if (r + st.rowOffset < 0 || r + st.rowOffset >= drawnRows) return false;
    const int y1 = r * C - viewY % C;
    const int ty = PositiveMod(viewY / C + 100 * H + r, H);
    for (int q = st.firstColumn; q < st.columns; ++q) {
      if (!GameMap.loopHorizontal) {
        const int col = viewX / C + q;
        if (col < 0 || col >= W) continue;
      }
      const int tx = PositiveMod(viewX / C + 100 * W + q, W);
      DrawCell(pass, r, q, tx, ty, q * C - viewX % C, y1);
      if (TilemapFatalError) return false;
    }
    return true;
  };
  auto rowOnMap = [&](int r) {
    if (GameMap.loopVertical) return true;
    const int row = viewY / C + r;
    return row >= 0 && row < H;
  };
  if (pass == 1) {
    int y0 = viewY;
    // With view and shake both above the map's top, the view is counted one map height lower
    // before mapRow becomes a screen row.
    if (viewY + GameMap.shakeOffsetY < 0 && viewY < 0) y0 += HC;
    const int r = mapRow - y0 / C;
    // A row equal to st.rows is still drawn; drawnLayer holds one extra row for it.
    if (r > st.rows || !rowOnMap(r)) return;
    drawRow(r);
    return;
  }
  for (int r = st.firstRow; r < st.rows; ++r) {
    if (!rowOnMap(r)) continue;
    // A false from drawRow ends pass 0, both for a fatal chip error and for a row outside
    // drawnLayer.
    if (!drawRow(r)) return;
  }
}

// x and y count half cells: tx = x / 2, and which picks the quarter, 0 upper-left, 1 upper-right,
// 2 lower-left, 3 lower-right.
int GetAutotilePiece(int query, int value, int x, int y, int layer, bool quarter) {
  const IntTableList& layers = GameMap.mapData.layers;
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return 0;
  // x / 2 of -1 is 0: a negative cell would pass the column test with a negative quarter.
  if (x < 0 || y < 0) return 0;
  const int tx = x / 2, ty = y / 2;
  if (tx < 0 || tx >= static_cast<int>(layers[layer].size()) || ty < 0 ||
      ty >= static_cast<int>(layers[layer][tx].size()))
    return 0;
  const int c = layers[layer][tx][ty];
  const int n = c / kCellsPerAutotileKind;
  const int s = c % kCellsPerAutotileKind;
  const int which = (x % 2) + 2 * (y % 2);
  const Tilemap* tm = MapSceneView().tilemap.get();
  // Frame data needs a tilemap with that kind loaded; a plain chip or unloaded kind reads F and
  // ticks as 0.
  const bool known = tm && n >= 2 && n < kAutotileKinds && tm->autotileLoaded[n - 2];
  const int F = known ? tm->autotileFrameCount[n] : 0;
  const int ticks = known ? tm->autotileFrameTicks[n] : 0;
  switch (query) {
    case 0:
      // Adding 1111 raises each shape digit by one while none is 9 (0120 gives 1231); with
      // quarter, only that quarter's digit plus 1.
      if (!quarter) return s + 1111;
      return (which == 0 ? s / 1000 % 10 : which == 1 ? s % 1000 / 100 : which == 2 ? s % 100 / 10 : s % 10) + 1;
    case 1:
      // No loaded autotile here: no interval to divide by, the answer is 0.
      if (ticks <= 0) return 0;
      return (GameMap.animationClock / ticks) % std::max(1, F) + 1;
    case 2: return F;
    case 3: {
      // The quarter's handle index in the current frame, or -1 for a whole cell or when no frames
      // are loaded.
      if (!quarter || ticks <= 0 || F <= 0) return -1;
      const int f = (GameMap.animationClock / ticks) % F;
      return Tilemap::AutotileSquares(s, f, F)[which];
    }
    case 4: return F * 20;
    case 5: return value;
    default: return query;
  }
}

namespace {
const GameStateRegistrar kTilemapReset{"tilemap drawing", [] {
  TilemapDrawing = TilemapDrawState{};
  TilemapFatalError = false;
}};
}  // namespace
