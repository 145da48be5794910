// Shared state of the kit's implementation files. Not for use outside src/platform/.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_alpha_map.h"

namespace dxi {

// A texture shared by an image and its sub-images; destroyed when the last user goes.
struct SharedTexture {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  bool isTarget = false;
  bool hasAlpha = true;             // targets made without alpha clear to opaque black
  bool alwaysOpaque = false;        // every pixel has alpha 1 whatever it shows (a movie's)
  SDL_Texture* inverted = nullptr;  // inverted-colour copy for the inverse blend, made on demand
  bool invertedDirty = true;
  SDL_Texture* opaque = nullptr;    // copy with alpha forced to 1 (draws that ignore alpha)
  bool opaqueDirty = true;
  SDL_Texture* invertedOpaque = nullptr;  // inverted copy of `opaque`
  bool invertedOpaqueDirty = true;
  int sampling = -1;                // scale mode last set on `texture`
  uint64_t version = 0;             // bumped whenever its pixels change after it is made
  // Opaque and transparent pixels of a still image made from pixels; none for targets, movies
  // and any texture whose pixels change after it is made.
  std::unique_ptr<AlphaMap> alpha;
  ~SharedTexture();
};

struct Image {
  std::shared_ptr<SharedTexture> tex;
  SDL_Rect cell{0, 0, 0, 0};   // the part of the texture this handle shows
  AlphaCover cellCover = AlphaCover::Unknown;  // of `cell`, found on the first draw that asks
};

struct SoftImage {
  SDL_Surface* surface = nullptr;  // ARGB8888
};

struct FileBuffer {
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

struct Font;  // dx_font.cpp

enum class HandleKind { Image, SoftImage, Font, File, Sound };

struct State {
  bool initialized = false;
  bool videoPrepared = false;  // DxPrepareVideo ran and DxInit has not yet taken over
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backScreen = nullptr;  // the game screen, game size
  bool backScreenInWindow = false;    // the window holds the back screen instead (dx_window_back_screen.cpp)
  int texturePresentsLeft = 0;        // presents through the texture before the window is tried again
  int screenW = 640;
  int screenH = 480;
  double scaleX = 1.0;
  double scaleY = 1.0;
  bool closing = false;
  bool active = true;
  bool runWhileInactive = false;
  bool windowed = true;
  int style = 0;
  bool resizable = false;   // as last set by DxSetWindowResizable / style 7
  int stacking = 0;         // 3 stays above other windows
  int mouseWheel = 0;
  int renderTarget = 0;     // image handle, 0 = back screen
  int blendMode = 0;
  int blendParam = 255;
  int tintR = 255, tintG = 255, tintB = 255;
  bool mask = false;
};
State& S();
// Hands typing, composition and editing keys to the active text-input field.
void TextInputHandleEvent(const SDL_Event& e);

// Handles of every kind share one number space. A handle is a slot of one flat table and
// the slot's generation: (generation << kSlotBits) | slot, always positive. A closed handle's
// slot comes back with the next generation, so the old value stays inert. A slot whose
// generations are used up is retired; only when every slot of the table has been used are
// retired slots taken again, from generation 1.
constexpr int kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kMaxGeneration = (1u << (31 - kSlotBits)) - 1;
inline uint32_t SlotOf(int handle) { return static_cast<uint32_t>(handle) & kSlotMask; }

int NewHandle(HandleKind kind);  // -1 when every slot is live
bool HandleIs(int handle, HandleKind kind);
void ReleaseHandle(int handle);
size_t HandleSlotCount();        // slots the table holds (live, free and retired)

// The payloads of one kind of handle, in a flat array indexed by the handle's slot. An entry
// answers only to the exact handle it was stored under.
template <class T>
class HandleStore {
 public:
  T* Find(int handle) {
    if (handle <= 0) return nullptr;
    uint32_t slot = SlotOf(handle);
    if (slot >= entries_.size() || entries_[slot].handle != handle || !entries_[slot].value) return nullptr;
    return &*entries_[slot].value;
  }
  // The entry of `handle`, made when missing (a stale entry in the same slot is replaced).
  T& operator[](int handle) {
    uint32_t slot = SlotOf(handle);
    if (slot >= entries_.size()) entries_.resize(slot + 1);
    Entry& e = entries_[slot];
    if (e.handle != handle || !e.value) {
      if (!e.value) ++live_;
      e.handle = handle;
      e.value.emplace();
    }
    return *e.value;
  }
  bool erase(int handle) {
    if (!Find(handle)) return false;
    Entry& e = entries_[SlotOf(handle)];
    e.value.reset();
    e.handle = 0;
    --live_;
    return true;
  }
  size_t size() const { return live_; }
  std::vector<int> Handles() const {
    std::vector<int> out;
    for (const Entry& e : entries_)
      if (e.value) out.push_back(e.handle);
    return out;
  }

 private:
  struct Entry {
    int handle = 0;
    std::optional<T> value;
  };
  std::vector<Entry> entries_;
  size_t live_ = 0;
};

HandleStore<Image>& Images();
HandleStore<SoftImage>& SoftImages();
HandleStore<FileBuffer>& Files();

// Sound side (dx_sound.cpp): closes a sound handle for DxCloseHandle.
bool CloseSound(int handle);

// The back screen kept in the window (dx_window_back_screen.cpp): the renderer target that
// holds it (nullptr: the window); whether the window keeps its pixels once shown, probed at
// each start of the kit with the driver's functions; the back screen moved into its texture
// before it is used as one or the window changes; dropped with its texture; everything found
// out about the window forgotten as the kit ends; and the choice made after each present.
SDL_Texture* BackScreenTarget();
void ProbeWindowBackScreen();
void BackScreenToTexture();
void DropWindowBackScreen();
void ForgetKitWindow();
void AfterPresent();
void FlushWindowFrame();  // after presenting the back screen held in the window
// Before a draw whose edges or samples may fall on a pixel's or texel's centre (turned,
// free-cornered, vertically scaled or off-grid images, lines, triangles, ellipses, scaled or
// turned text): the window flips the frame vertically, so such ties could break the other
// way there. The back screen goes into its texture first.
void BeforeInexactDraw();

// Drawing side (dx_draw.cpp).
bool DrawInit();
void DrawShutdown();
bool CloseImage(int handle);
bool CloseSoftImage(int handle);
// Sets blend mode, tint and sampling on the texture for one draw; nullptr: draw nothing.
SDL_Texture* TextureForDraw(SharedTexture& t, int useAlpha);
// For the layer's other drawing files (screen copies, rule transitions, the mask): the
// current target, marking a target drawn (its derived copies and read-backs are stale),
// the clip rectangle off for work copies and on again, an image by handle, and the
// premultiplied alpha blend.
SDL_Texture* TargetTexture();
// The current target to draw from as a texture (the back screen moved out of the window first).
SDL_Texture* TargetAsSource();
void TargetDrawn();
void ImageDrawn(SharedTexture& t);
void ClipOff();
void ClipOn();
Image* ImageOf(int handle);
SDL_BlendMode PremultipliedAlphaBlend();
// Gives a texture its sampling (nearest or linear) when it differs. The renderer binds the
// texture at once to change it, behind its own record of what is bound: draws waiting in
// its queue would then sample this texture instead of their own. What waits is drawn
// first, and the binding is handed back to the renderer afterwards.
void SetTextureSampling(SDL_Texture* texture, SDL_ScaleMode mode);
// Drops the transition file's work textures (the renderer goes).
void TransitionShutdown();
// Drops the mask layer's textures (the renderer goes).
void MaskShutdown();
// True while masked draws gather in the mask's work target.
bool MaskDrawing();
// A straight-alpha surface becomes a new image handle (premultiplied texture), -1 on failure.
int ImageFromStraightSurface(SDL_Surface* surface);
// The current draw target's pixels as stored (premultiplied ARGB).
bool ReadTarget(std::vector<uint32_t>* argb, int* w, int* h);
// Movie side (dx_movie.cpp): the decoder of a movie image that closes; every decoder at
// shut-down.
void CloseMovie(int handle);
// False on the tests' manual clock and while waits are skipped: the clock is then not the
// wall clock, and a movie waits for the frame its clock reached instead of showing the
// newest one ready.
bool ClockIsWallTime();
void MovieShutdown();
// Font side (dx_font.cpp).
void FontShutdown();
bool CloseFont(int handle);
// Glyph quads wait in one batch per atlas page; every other renderer operation (draws,
// clears, read-backs, target, clip and sampling changes, present) flushes them first.
void FlushGlyphBatch();
// Image side (dx_image_batch.cpp): the renderer state of an image copy, and the batch of
// one-to-one copies in one state. Whether the batch continues with a copy in this state (of
// this image's texture, into the current target); a new batch (the pending one is drawn
// first); a copy into it; drawing it (FlushGlyphBatch does this first); dropping it (the
// renderer goes). ImageFastPaths: off in tests that draw without the batch and the
// opaque-part draw, to compare.
struct ImageDrawState {
  SDL_Texture* texture = nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_Color colour{255, 255, 255, 255};
};
struct ImageBatch {
  std::shared_ptr<SharedTexture> owner;  // keeps the texture alive until the batch is drawn
  ImageDrawState state{};
  int sampling = 0;  // the kit's sampling when the batch began (0 nearest, 1 linear)
  SDL_Texture* target = nullptr;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};
bool ImageBatchContinues(const SharedTexture& owner, const ImageDrawState& state);
void StartImageBatch(std::shared_ptr<SharedTexture> owner, const ImageDrawState& state);
void QueueImageCopy(const SDL_Rect& src, const SDL_FRect& dst);
void FlushImageBatch();
void DropImageBatch();
bool ImageFastPaths();
// Ends the waiting batch without ending a retained region's recording: drawn, or recorded
// while a region records.
void CloseImageBatch();
// Draws a batch into the current renderer target, its texture given the batch's blend,
// tint, opacity and sampling first (the target marked drawn).
void DrawImageBatch(const ImageBatch& batch);
// The image state of one draw with an explicit sampling (0 nearest, 1 linear).
void ApplyImageDrawState(SharedTexture& t, const ImageDrawState& d, int sampling);

// The retained region (dx_retained_region.cpp). While it records, image batches are handed
// to it instead of drawn (RecordImageBatch); whatever else reaches the renderer first ends
// the recording (InterruptRetainedRegion: what was recorded is drawn at once, in order).
// The drawing side tells it whether the current target was cleared and nothing drawn since
// (and in which colour), and whether a draw area is set.
bool RetainedRegionRecording();
void RecordImageBatch(ImageBatch&& batch);
void InterruptRetainedRegion();
void RetainedRegionShutdown();
bool TargetFreshlyCleared(SDL_Color* colour);
bool DrawAreaSet();

// Where the game screen lies in a window or output of that size (kept in shape, centred).
SDL_Rect FitScreen(int outW, int outH);
// Hands a window message (DX_WINDOW_...) to the game's hook; true when the hook blocks it.
bool WindowMessageBlocked(int message);

std::wstring Utf8ToWide(const std::string& s);
std::string WideToUtf8(const std::wstring& w);

}  // namespace dxi

namespace dxi {
// Keyboard and pads (dx_input.cpp, dx_pad.cpp): started and stopped with the kit.
void InputStart();
void InputStop();
void PadShutdown();
void ClearScriptedKeys();
size_t ScriptedKeysLeft();
// Key and mouse-button presses taken from the events as they are pumped, for a wait that
// must answer a tap shorter than its own poll: NotePress records one (the event loop calls
// it), ClearPresses forgets those so far, TakePresses hands them over (kit key codes set to
// 1; the mouse as DxGetMouseButtons) and forgets them.
void NotePress(const SDL_Event& e);
void ClearPresses();
void TakePresses(uint8_t keys[DX_KEY_COUNT], int* mouse);
}  // namespace dxi
