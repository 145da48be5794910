// The game kit: window, drawing, images, soft images, fonts, files, time, input,
// message boxes and the clipboard, over SDL2 / SDL2_image / SDL2_ttf / libpng.
// Handles are ints in tables; -1 is the error result; closing handle 0 does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- Lifecycle and window ---------------------------------------------------
struct DxInitOptions {
  int width = 640;          // game screen size in pixels
  int height = 480;
  std::string title = "player";
  bool hidden = false;      // create the window hidden (tests)
};
// SDL's video starts, the software rasteriser's thread count is chosen
// (software_rasterizer.h) and the JPEG decoder's memory capped (jpeg_memory_cap.h): before
// other threads run. DxInit does it when not done; 0 or -1.
int DxPrepareVideo();
// The video driver SDL's video runs on ("x11", "wayland", "offscreen" ...); empty while
// the video is not started.
std::string DxVideoDriver();
// True for a driver that shows nothing on any screen: "offscreen", "dummy" and the dummy's
// "evdev" form, in any case. With no display to reach, SDL falls back to one of them by itself.
bool DxVideoDriverShowsNothing(const std::string& name);
int DxInit(const DxInitOptions& options);   // 0 on success, -1 on failure
bool DxIsInitialized();
void DxShutdown();                          // ends the kit; safe to call twice
int DxPumpMessages();                       // 0 go on, nonzero once the window is closing
int DxIsWindowClosing();                    // nonzero once the window has been asked to close
int DxIsWindowActive();                     // nonzero while the window has the focus
void DxSetRunWhileInactive(int on);
void DxSetWindowTitle(const std::string& utf8);
int DxSetWindowScale(double scale);         // the window's magnification (both axes)
void DxGetWindowScale(double* sx, double* sy);
// Keeps the pointer inside the window's client area from its top-left, w x h pixels
// (on 0: free again). 1 when the window took the rectangle.
int DxConfineMouse(int on, int w, int h);
// 1 while the pointer is confined, with the rectangle's size.
int DxGetMouseConfine(int* w, int* h);
int DxSetWindowStyle(int style);            // 7: a plain resizable frame; others a fixed frame
int DxSetWindowedMode(int windowed);        // 1 window, 0 full screen
void DxGetScreenSize(int* w, int* h);       // the game screen size
int DxSetScreenSize(int w, int h);          // changes the game screen size (keeps the window scale)
void DxGetDesktopSize(int* w, int* h);
void DxGetWindowOrigin(int* x, int* y);
void DxMoveWindowTo(int x, int y);
void DxRestoreWindow();                     // the system "restore" command
int DxIsHardwareRendering();
void* DxGetMainWindow();                    // the SDL_Window*, or nullptr
void DxSetMouseVisible(int visible);
int DxGetMouseVisible();                    // the cursor's visibility as last set
void DxApplyWindowCursor();                 // shows or hides the cursor again as last set
void DxSetScreenCopyOption(int copy);       // 1 copies the back screen to the window, 0 flips
int DxGetScreenCopyOption();                // (recorded only: presenting always copies)
// A second window (the debug window, an SDL_Window*) whose events the pump hands to `handler`
// instead of treating them as the game window's; nullptr removes it.
void DxSetMessageDialog(void* sdlWindow, std::function<void(const void* sdlEvent)> handler = nullptr);
void DxSetMousePosition(int x, int y);      // in game pixels
void DxGetMousePosition(int* x, int* y);    // in game pixels

// ---- Drawing ------------------------------------------------------------------
// The numbers are the kit's mode numbers that callers pass.
enum DxBlend {
  DX_BLEND_NONE = 0,        // no blending (with useAlpha the image's own alpha still applies)
  DX_BLEND_ALPHA = 1,       // source x a + destination x (1 - a)
  DX_BLEND_ADD = 2,         // destination + source x a
  DX_BLEND_SUB = 3,         // destination - source x a
  DX_BLEND_MUL_PLAIN = 4,   // multiplicative (same arithmetic as DX_BLEND_MUL)
  DX_BLEND_ADD_ALT = 5,     // additive, the same factors as DX_BLEND_ADD
  DX_BLEND_INVERSE = 10,    // the inverted source colour, alpha-blended
  DX_BLEND_MUL = 11,        // destination x source colour, weighted by a
};
void DxSetBlendMode(int mode, int param);   // param 0-255 (opacity / strength)
void DxGetBlendMode(int* mode, int* param);
void DxSetDrawTint(int r, int g, int b);    // 0-255 each; 255,255,255 is no tint
void DxResetDrawTint();
// The mask layer (dx_mask.cpp; docs/platform.md): a screen-sized layer of 0 and 1. Draws
// made while the mask is enabled show only where the mask is 0.
int DxCreateMaskLayer();                    // once; later calls keep the layer
void DxDeleteMaskLayer();
int DxFillMask(int value);                  // 0 clears the mask, 1 sets it fully
// Stamps an image into the mask at (x, y): its pixels are 1 where bright (128 or more).
// Mode 0 writes the image's 0 pixels, mode 1 its 1 pixels.
int DxDrawMaskImage(int x, int y, int image, int mode);
void DxEnableMask(int on);                  // no layer: recorded only
int DxGetMaskEnabled();
void DxSetSampling(int mode);               // 0 nearest pixel, otherwise linear (scaled draws)
int DxGetSampling();
uint32_t DxPackColor(int r, int g, int b);  // 0xFFRRGGBB
int DxClearDrawScreen();
int DxDrawRect(int x1, int y1, int x2, int y2, uint32_t color, int filled);
int DxDrawLine(int x1, int y1, int x2, int y2, uint32_t color, int thickness = 1);
int DxDrawPixel(int x, int y, uint32_t color);
// Triangles and ellipses; thickness applies to outlines.
int DxDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t color, int filled);
int DxDrawEllipse(int cx, int cy, int rx, int ry, uint32_t color, int filled, int thickness = 1);
// The clip rectangle: draws into the current target touch only [x1, x2) x [y1, y2).
// It belongs to the draw state, not to a target, and stays until reset.
int DxSetDrawArea(int x1, int y1, int x2, int y2);
void DxResetDrawArea();                     // the whole target again
int DxPresent();                            // shows the frame drawn so far
// Shows `image` in place of the back screen: stretched into (x1, y1)-(x2, y2) of the screen
// (nearest pixel for sampling 0, else linear), the rest black, colour copied as it is. The
// window is written once; the back screen keeps what it held. -1 for the back screen itself.
int DxPresentImage(int image, int x1, int y1, int x2, int y2, int sampling);
bool DxBackScreenInWindow();                // the window itself holds the back screen now

// ---- Images (textures) ----------------------------------------------------------
int DxLoadImage(const void* bytes, size_t size);           // image handle, -1 when undecodable
int DxLoadImageFile(const std::string& utf8Path);          // convenience for tools and tests
int DxCreateSubImage(int x, int y, int w, int h, int image); // shares the parent's pixels
int DxGetImageSize(int image, int* w, int* h);              // 0 ok, -1 bad handle
int DxGetImageCount();                                      // live image handles
int DxDrawImage(int x, int y, int image, int useAlpha);
int DxDrawImageStretched(int x1, int y1, int x2, int y2, int image, int useAlpha);
int DxDrawImageRotated(double cx, double cy, double zoomX, double zoomY, double angleRad,
                       int image, int useAlpha);
int DxDrawImagePart(int dx, int dy, int sx, int sy, int w, int h, int image, int useAlpha);
// The rectangle (sx, sy, w, h) of the image at (x, y) at its own size; nothing for w or h <= 0.
int DxDrawImageRegionStretched(int x, int y, int sx, int sy, int w, int h, int image, int useAlpha);
// The rectangle (sx, sy, sw, sh) of the image stretched into (x1, y1)-(x2, y2); x2 < x1 or
// y2 < y1 mirror it.
int DxDrawImageRegionScaled(int x1, int y1, int x2, int y2, int sx, int sy, int sw, int sh, int image,
                            int useAlpha);
// The image stretched into a rectangle with fractional edges (x2 < x1 or y2 < y1 mirror).
int DxDrawImageStretchedF(float x1, float y1, float x2, float y2, int image, int useAlpha);
// The image on four free corners: top-left, top-right, bottom-right, bottom-left. The quad is
// drawn as the two triangles (top-left, top-right, bottom-right) and (top-left,
// bottom-right, bottom-left), each mapped linearly.
int DxDrawImageFloat(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                     int image, int useAlpha);
// The image's point (cx, cy) (image pixels) placed at (x, y), the image scaled by (sx, sy) and
// turned by angleRad about that point; flipX / flipY mirror the image before it turns.
int DxDrawImageTransformedF(float x, float y, float cx, float cy, float sx, float sy, float angleRad,
                            int image, int useAlpha, int flipX, int flipY);
// The image's centre at (x, y), scaled by `scale` and turned by angleRad about its centre.
int DxDrawImageRotatedAt(float x, float y, double scale, double angleRad, int image, int useAlpha,
                         int flipX = 0);
int DxMakeScreen(int w, int h, int useAlpha);               // off-screen draw target
int DxCreateRenderTarget(int w, int h, int useAlpha);       // the same as DxMakeScreen
int DxDeleteImage(int image);                               // closes an image handle; 0 ok, -1 not one
int DxSetRenderTarget(int image);                           // -2, -1 or 0: the back screen
int DxGetRenderTarget();
int DxCaptureScreen(int x1, int y1, int x2, int y2);        // new image of the current target
int DxSaveScreenPng(const std::string& utf8Path);           // the back screen as PNG, -1 on failure
enum class DxImageFormat { kPng, kJpeg, kBmp };
// The back screen's top-left w x h rectangle (black where the screen is smaller) encoded as
// an image file in memory, whatever target is selected. 0 ok, -1 on failure (out empty).
int DxEncodeScreenImage(int w, int h, DxImageFormat format, std::vector<uint8_t>* out);
uint32_t DxGetPixel(int x, int y);                          // 0xAARRGGBB of the current target, 0 outside
// One pixel of a draw target whatever target is selected: screen 0 (or below) the back
// screen, else an off-screen target image. 0xAARRGGBB, 0 outside it or for no target.
uint32_t DxGetScreenPixel(int screen, int x, int y);
// A colour's red, green and blue, 0 to 255 each.
void DxUnpackColor(uint32_t color, int* r, int* g, int* b);
int DxReadDrawScreen(std::vector<uint32_t>* argb, int* w, int* h); // whole current target, 0 ok
// A rectangle of the current target in one read: w x h straight 0xAARRGGBB values, row by
// row; the parts outside the target read 0. 0 ok, -1 on failure or a bad size.
int DxReadDrawScreenRect(int x, int y, int w, int h, std::vector<uint32_t>* argb);
// Screen captures into soft images: a soft image of the game screen's size, and the current
// target's pixels copied into a soft image from its top-left corner (what does not fit is
// left out). Pictures show them through DxCreateImageFromSoftImage.
int DxCreateScreenSoftImage();
int DxCaptureScreenToSoftImage(int soft);
// Copies the current target into an off-screen target image from the top-left corner.
int DxCopyScreenToImage(int image);
// Draws the image at (0, 0) only where the rule image (stretched to the image's size) is
// brighter than border (0..255), with a hard edge; docs/platform.md gives the arithmetic.
int DxDrawImageThroughPattern(int image, int rule, int border);
int DxCloseHandle(int handle);                              // image, font or file handle; 0 ignored
// Image filters on an off-screen target (DxMakeScreen), computed on the CPU over its pixels
// read back; docs/platform.md gives the arithmetic. 0 ok, -1 when the image is not a target
// or the filter is unknown.
constexpr int DX_FILTER_GAUSS = 1;   // p1 pixel width (radius bound), p2 strength (sigma x 100)
constexpr int DX_FILTER_HSB = 5;     // p1 hue mode (0 shift, 1 set), p2 hue, p3 saturation, p4 brightness
constexpr int DX_FILTER_INVERT = 6;
constexpr int DX_FILTER_LEVEL = 7;   // p1 in min, p2 in max, p3 gamma x 100, p4 out min, p5 out max
int DxApplyImageFilter(int image, int filter, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);
// The same filters over a soft image's pixels in memory, plus the down-scale: p1 the divisor
// (2 or more); the reduced picture (each pixel the mean of a p1 x p1 block) fills the
// top-left part and the rest turns transparent. 0 ok, -1 for a bad handle or filter.
constexpr int DX_FILTER_DOWNSCALE = 2;
int DxApplySoftImageFilter(int soft, int filter, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0);

// ---- Soft images (ARGB8888 in memory) ------------------------------------------
int DxLoadSoftImage(const void* bytes, size_t size);
int DxCreateSoftImage(int w, int h);
int DxGetSoftImageSize(int soft, int* w, int* h);
void DxGetSoftImagePixel(int soft, int x, int y, int* r, int* g, int* b, int* a);
void DxSetSoftImagePixel(int soft, int x, int y, int r, int g, int b, int a);
int DxCreateImageFromSoftImage(int soft);
int DxSaveSoftImagePng(const std::string& utf8Path, int soft);
int DxDeleteSoftImage(int soft);
int DxGetMaxImageSize();                                    // largest side a texture may have

// ---- Movies (dx_movie.cpp) ----------------------------------------------------------
// A movie is an image handle whose texture shows the frame of the movie's position; it is
// drawn, cut into sub-images and closed like any image. Its clock follows DxGetTickMs64.
// A movie stops at its end (it does not loop by itself). The operations answer -1 for a
// handle that is no image; on a still image they do nothing and answer 0.
// From a byte source (byte_source.h), read as the movie needs it (the load reads the
// container's start on the calling thread, the movie's decoding thread the rest as it plays),
// of frames of at most maxPixels pixels (and sides within the largest texture side): a movie
// of larger frames is refused before any frame is decoded, and a larger frame later on is not
// decoded. The movie takes the source over (also when none loads). -1 when no movie plays;
// *refusal then tells why, when it was the movie's bytes.
struct DxMovieFrameSize {
  int64_t width = 0, height = 0;
};
struct DxMovieRefusal {
  DxMovieFrameSize frames;  // a movie refused for its frames' size: that size
  bool unreadable = false;  // no bytes, or none a movie with a video stream can be read from
};
class DxByteSource;
int DxLoadMovieSource(std::unique_ptr<DxByteSource> source, int64_t maxPixels, DxMovieRefusal* refusal = nullptr);
// What a movie's load read of its source on the calling thread: the bytes, and the farthest
// byte reached (both -1 for no movie).
struct DxMovieLoadReads {
  int64_t bytes = 0, reach = 0;
};
// A movie decodes on a thread of its own, a few frames ahead of its clock. Asked about (time,
// state, play, pause, seek), it shows the newest decoded frame its clock has reached: the
// caller never decodes, and a movie that falls behind (played fast, or on a slow machine)
// drops the frames its clock passed over. On a clock that is not the wall clock (the tests'
// clock, waits skipped) the caller waits for the frame its clock reached.
bool DxIsMovie(int image);
int DxPlayMovie(int image);
int DxPauseMovie(int image);
int DxSeekMovie(int image, int64_t ms);
int DxSetMovieSpeed(int image, double factor);  // 1.0 the movie's own speed
int DxSetMovieVolume(int image, int volume);    // 0..10000 (clamped)
int64_t DxGetMovieTime(int image);              // ms; -1 when no movie
int DxGetMovieState(int image);                 // 1 playing, 0 stopped or paused, -1 no movie
double DxGetMovieFrameTime(int image);          // ms per frame; -1 when no movie
// The frame count: of the length the container gives (or of as far as the movie's decoding
// has read, when that is farther) until the movie's thread has read it through (between
// frames) or decoded it to its end, then of the length found there. It never waits for the
// movie's thread. -1 when no movie.
int64_t DxGetMovieFrameCount(int image);
// True once when the movie's source answered a read as damaged (the movie ended there): its
// owner reports it. False for a movie whose bytes read well, after the first true, and for no
// movie.
bool DxTakeMovieDamage(int image);

// ---- Fonts -----------------------------------------------------------------------
void DxSetDefaultFontFace(const std::string& utf8Face, int charset = -1);
void DxSetDefaultFontSize(int size);
void DxSetDefaultFontThickness(int thickness);
void DxSetDefaultFontType(int type);        // 0 plain, 1 edged, 2 anti-aliased, 3 both
int DxGetDefaultFontSize();
std::string DxGetDefaultFontFace();  // as last set (empty before the first face)
int DxGetDefaultFontThickness();
int DxGetDefaultFontType();
int DxMeasureText(const std::string& utf8);                 // width in pixels, default font
int DxDrawText(int x, int y, const std::string& utf8, uint32_t color);
// A font handle. type: bit 0 outlined (edgeSize pixels, drawn first in the outline colour),
// bit 1 anti-aliased: games pass 0, 1, 34 and 35. Thickness 7 and above is bold. -1 when no
// installed font, game font or alias answers to the face name (no best match is guessed).
int DxCreateFont(const std::string& utf8Face, int size, int thickness, int type, int edgeSize);
int DxMeasureTextWithFont(const std::string& utf8, int font);  // sum of the glyph advances
int DxDrawTextWithFont(int x, int y, const std::string& utf8, uint32_t color, int font,
                       uint32_t edgeColor = 0);
// The text scaled about its top-left (x, y); turned by angleRad (clockwise) about that point.
int DxDrawTextScaled(float x, float y, const std::string& utf8, uint32_t color, int font, uint32_t edgeColor,
                     float scaleX, float scaleY);
int DxDrawTextRotated(float x, float y, const std::string& utf8, uint32_t color, int font, uint32_t edgeColor,
                      float scaleX, float scaleY, double angleRad);
int DxGetFontSize(int font);                     // -1 for a bad handle
int DxIsFontValid(int font);                     // 1 for a live font handle
int DxFontUsesTextureCache(int font);            // 1 when the font's glyphs fit the glyph atlas
int DxFontCount();                               // live font handles
void DxFlushTextBatch();                         // hands the waiting glyph quads to the renderer
void DxInitFonts();                              // closes every font handle; the default font starts again
// 1 when the face name is a game font, an installed family of exactly that name or a name of
// the alias table whose stand-in is installed; never a best match. charset -1 is any.
int DxIsFontInstalled(const std::string& utf8Face, int charset);
int DxAddFontFile(const std::string& utf8Path);  // a game font file for this process; 0 ok
// Reads the system's font configuration (fontconfig's set-up, about 10 ms) now instead of on
// the first font lookup. Safe on any thread, once or many times; it touches no SDL state.
void DxLoadFontConfiguration();
// A game font kept in memory (an archived file) under the family names read from it; 0 ok.
int DxAddFontFromMemory(std::vector<uint8_t> bytes, const std::vector<std::string>& familyNames);
void DxRemoveAddedFonts();                       // every game font goes, with every font handle
// Bytes of the character at `text` in the code page (65001 UTF-8, 932, 936, 949, 950, others
// one byte), never more than bytesLeft; 0 only when bytesLeft is 0.
int DxCharByteLength(const char* text, size_t bytesLeft, int codePage);
std::string DxResolveFontFamily(const std::string& utf8Face); // the installed family used

// ---- Files (whole-file buffers) ---------------------------------------------------
int DxOpenFileFromBuffer(std::vector<uint8_t> bytes);       // new file handle (>0), -1 on failure
int64_t DxGetFileSize(int file);                            // -1 on a bad handle
int DxReadFile(void* buffer, size_t count, int file);       // bytes read, -1 on a bad handle

// ---- Time --------------------------------------------------------------------------
int DxGetTickMs();                          // milliseconds, masked to 31 bits
int64_t DxGetTickMs64();
int64_t DxGetTickUs();                      // microseconds on the same clock as DxGetTickMs64
void DxWaitMs(int ms);
// Waits this many microseconds (a short sleep; the test clock just advances).
void DxWaitUs(int64_t us);
// For a run that nobody sees: every wait moves the clock on by its length at once instead
// of sleeping. The clock reads the real time plus the waits skipped so far, so the game
// still sees each wait go by in full, and never less time than has really passed.
void DxSkipWaits(bool on);

// ---- Input ---------------------------------------------------------------------------
// The keyboard and the pads are in their own block below.
int DxGetMouseButtons();                    // bit 0 left, bit 1 right, bit 2 middle
int DxGetMouseWheel();                      // wheel rotation since the last call
// Fingers on a touch screen, over every touch device SDL knows: the count, and finger
// `index` in game-screen pixels with its identifier (0 ok; -1 for no such finger).
int DxGetTouchCount();
int DxGetTouchPoint(int index, int* x, int* y, int* id);

// ---- Message boxes and clipboard -------------------------------------------------------
// A box with a title, a text and an OK; it returns once closed. Over a shown game window it
// is drawn in the window (DxShowWindowMessageBox); without one, the system's box shows it and
// the error stream gets the text too; headless runs write it to the error stream only.
int DxMessageBox(const std::string& utf8Title, const std::string& utf8Text);
// The box drawn over the game screen with the kit's default font (the title in yellow, the
// text in white, lines broken to fit the screen) until decide, cancel, a mouse button or a
// close of the window answers it, a press as it comes (a tap let go within one frame
// included); a key held when it opens answers only once pressed again.
// A close that came before it stays reported after it. The screen gets back what it showed,
// the draw target and blend mode are restored. 0, or -1 when the kit has no window.
int DxShowWindowMessageBox(const std::string& utf8Title, const std::string& utf8Text);
bool DxSetClipboardText(const std::wstring& text);
std::wstring DxGetClipboardText();

// ---- Test hooks ----------------------------------------------------------------------------
struct DxPadState;
struct DxPadXInputState;
namespace dxtest {
// Scripted input: each entry is the set of kit key codes held during one poll. While the queue
// is not empty, DxGetKeyboardState takes its states from it instead of the real keyboard.
void PushKeyState(const std::vector<int>& heldKitCodes);
// From now on every poll without a queued state reads exactly these keys held, the real
// keyboard never (an empty list: nothing held). ClearScriptedInput ends it.
void HoldKeys(const std::vector<int>& heldKitCodes);
void PushMouseState(int buttons);
// The pointer at (x, y) in game-screen pixels for every read until it is switched off.
void SetScriptedMousePosition(bool on, int x = 0, int y = 0);
// Wheel notches added as if turned (the next DxGetMouseWheel reports them).
void AddMouseWheel(int notches);
// One scripted pad (number 0; the real ones follow) until `state` is null. Its axes are on the
// kit's scale and pass the dead zone like a device's; `xinput` null makes it a plain joystick.
void SetScriptedPad(const DxPadState* state, const DxPadXInputState* xinput = nullptr, int kind = 0);
// Scripted fingers (x, y in game-screen pixels, id) in place of the touch devices; an empty
// list switches the script off.
struct TouchPoint {
  int x = 0, y = 0, id = 0;
};
void SetScriptedTouches(const std::vector<TouchPoint>& points);
void ClearScriptedInput();
size_t ScriptedInputLeft();
// A clock that tests advance: while on, DxGetTickMs reads it and DxWaitMs advances it.
void UseManualClock(bool on, int64_t startMs = 0);
void AdvanceClock(int64_t ms);
void AdvanceClockUs(int64_t us);
// Every wait on the test clock moves it this much further than asked, as a sleep that
// wakes late does (0 again when the clock is switched).
void SetManualWaitOverrun(int64_t us);
// Frames a movie has converted for its texture since it loaded (-1 for no movie): frames its
// clock passed over are not converted.
int64_t MovieFramesConverted(int movie);
// What a movie's load read of its source before its decoding thread took over.
DxMovieLoadReads MovieLoadReads(int movie);
// Slots the handle table holds (live, free and retired handles alike).
size_t HandleTableSlots();
// Message boxes are captured instead of shown; the clipboard is an in-process text.
void CaptureMessageBoxes(bool on);
// Off: the back screen always stays an off-screen texture (on by default: the window holds it
// when it shows it one to one).
void AllowBackScreenInWindow(bool allowed);
// On: every present keeps a copy of the window as it shows it. PresentedPixel: the colour
// (0xRRGGBB) of window pixel (x, y) in the last kept frame; 0 outside it or with none kept.
void KeepPresentedFrames(bool on);
uint32_t PresentedPixel(int x, int y);
std::vector<std::string> TakeMessageBoxes();
void UseFakeClipboard(bool on);
// Closes the window as the user would (the pump reports closing from then on).
void SimulateWindowClose();
// Takes a close back (drops pending quit events): the pump reports going on again.
void ClearWindowClose();
}  // namespace dxtest

// ==== Keyboard, focus and game pads (dx_input.cpp, dx_pad.cpp) ===================================
// Keys are numbered by the kit's key codes: the PC keyboard's scan codes, 0 to 255. These are
// the numbers games store (a key configuration holds 100 + code) and the input commands name.
// One table in dx_input.cpp maps SDL's scancodes onto them; docs/platform.md lists it.
constexpr int DX_KEY_COUNT = 256;
enum DxKey : int {
  DX_KEY_ESCAPE = 1,
  DX_KEY_1 = 2, DX_KEY_2 = 3, DX_KEY_3 = 4, DX_KEY_4 = 5, DX_KEY_5 = 6,
  DX_KEY_6 = 7, DX_KEY_7 = 8, DX_KEY_8 = 9, DX_KEY_9 = 10, DX_KEY_0 = 11,
  DX_KEY_MINUS = 12, DX_KEY_EQUALS = 13, DX_KEY_BACK = 14, DX_KEY_TAB = 15,
  DX_KEY_Q = 16, DX_KEY_W = 17, DX_KEY_E = 18, DX_KEY_R = 19, DX_KEY_T = 20,
  DX_KEY_Y = 21, DX_KEY_U = 22, DX_KEY_I = 23, DX_KEY_O = 24, DX_KEY_P = 25,
  DX_KEY_LBRACKET = 26, DX_KEY_RBRACKET = 27, DX_KEY_RETURN = 28, DX_KEY_LCONTROL = 29,
  DX_KEY_A = 30, DX_KEY_S = 31, DX_KEY_D = 32, DX_KEY_F = 33, DX_KEY_G = 34,
  DX_KEY_H = 35, DX_KEY_J = 36, DX_KEY_K = 37, DX_KEY_L = 38,
  DX_KEY_SEMICOLON = 39, DX_KEY_APOSTROPHE = 40, DX_KEY_GRAVE = 41, DX_KEY_LSHIFT = 42,
  DX_KEY_BACKSLASH = 43,
  DX_KEY_Z = 44, DX_KEY_X = 45, DX_KEY_C = 46, DX_KEY_V = 47, DX_KEY_B = 48,
  DX_KEY_N = 49, DX_KEY_M = 50,
  DX_KEY_COMMA = 51, DX_KEY_PERIOD = 52, DX_KEY_SLASH = 53, DX_KEY_RSHIFT = 54,
  DX_KEY_MULTIPLY = 55, DX_KEY_LALT = 56, DX_KEY_SPACE = 57, DX_KEY_CAPSLOCK = 58,
  DX_KEY_F1 = 59, DX_KEY_F2 = 60, DX_KEY_F3 = 61, DX_KEY_F4 = 62, DX_KEY_F5 = 63,
  DX_KEY_F6 = 64, DX_KEY_F7 = 65, DX_KEY_F8 = 66, DX_KEY_F9 = 67, DX_KEY_F10 = 68,
  DX_KEY_NUMLOCK = 69, DX_KEY_SCROLL = 70,
  DX_KEY_NUMPAD7 = 71, DX_KEY_NUMPAD8 = 72, DX_KEY_NUMPAD9 = 73, DX_KEY_SUBTRACT = 74,
  DX_KEY_NUMPAD4 = 75, DX_KEY_NUMPAD5 = 76, DX_KEY_NUMPAD6 = 77, DX_KEY_ADD = 78,
  DX_KEY_NUMPAD1 = 79, DX_KEY_NUMPAD2 = 80, DX_KEY_NUMPAD3 = 81, DX_KEY_NUMPAD0 = 82,
  DX_KEY_DECIMAL = 83, DX_KEY_OEM_102 = 86, DX_KEY_F11 = 87, DX_KEY_F12 = 88,
  DX_KEY_KANA = 112, DX_KEY_RO = 115, DX_KEY_CONVERT = 121, DX_KEY_NOCONVERT = 123,
  DX_KEY_YEN = 125, DX_KEY_NUMPADEQUALS = 141,
  DX_KEY_CIRCUMFLEX = 144, DX_KEY_AT = 145, DX_KEY_COLON = 146, DX_KEY_KANJI = 148,
  DX_KEY_NUMPADENTER = 156, DX_KEY_RCONTROL = 157, DX_KEY_NUMPADCOMMA = 179,
  DX_KEY_DIVIDE = 181, DX_KEY_SYSRQ = 183, DX_KEY_RALT = 184, DX_KEY_PAUSE = 197,
  DX_KEY_HOME = 199, DX_KEY_UP = 200, DX_KEY_PGUP = 201, DX_KEY_LEFT = 203,
  DX_KEY_RIGHT = 205, DX_KEY_END = 207, DX_KEY_DOWN = 208, DX_KEY_PGDN = 209,
  DX_KEY_INSERT = 210, DX_KEY_DELETE = 211, DX_KEY_LWIN = 219, DX_KEY_RWIN = 220,
  DX_KEY_APPS = 221,
};
// Every key's state in this poll (1 held), indexed by kit key code; all 0 before the kit starts.
void DxGetKeyboardState(uint8_t keys[DX_KEY_COUNT]);
// The kit key code of an SDL scancode, -1 for a key the table does not name; and back.
int DxKitKeyOfScancode(int sdlScancode);
int DxScancodeOfKitKey(int kitCode);

// Focus changes of the game window, reported as SDL delivers them (with the tick time), also
// while the game waits in the background. One handler; nullptr removes it. It stays set
// across a restart of the kit.
using DxFocusHandler = void (*)(bool active, int64_t nowMs);
void DxSetFocusHandler(DxFocusHandler handler);

// Game pads: every controller SDL sees, numbered 0.. in SDL's device order, opened through the
// GameController interface when SDL knows a mapping for it and as a plain joystick otherwise.
// Pads plugged in or pulled out while the game runs are picked up at the next read.
constexpr int DX_PAD_BUTTONS = 32;
struct DxPadState {              // the raw device, as the kit reports it
  int X = 0, Y = 0, Z = 0;       // axes 0, 1, 2, each -1000 to 1000 (up is negative)
  int Rx = 0, Ry = 0, Rz = 0;    // axes 3, 4, 5
  int Slider[2] = {0, 0};        // axes 6, 7
  int POV[4] = {-1, -1, -1, -1}; // hats: hundredths of a degree clockwise from up, -1 centred
  uint8_t Buttons[DX_PAD_BUTTONS] = {};  // 128 held, 0 not
};
struct DxPadXInputState {        // the controller view (standard layout) of a mapped pad
  // 0 up, 1 down, 2 left, 3 right, 4 start, 5 back, 6 left stick, 7 right stick,
  // 8 left shoulder, 9 right shoulder, 10 guide, 11 unused, 12 A, 13 B, 14 X, 15 Y; 1 held.
  uint8_t Buttons[16] = {};
  int LeftTrigger = 0, RightTrigger = 0;       // 0 to 255
  int ThumbLX = 0, ThumbLY = 0, ThumbRX = 0, ThumbRY = 0;  // -32768 to 32767, up is positive
};
int DxGetPadCount();
std::string DxGetPadNames(int pad);
int DxGetPadKind(int pad);                   // see DxPadKindOfControllerType; -1 no such pad
// Axes closer to the centre than zone (0 to 1, of the full range) read 0. Default 0.
void DxSetPadDeadZone(double zone);
// 0 and the state, or -1 (state centred, hats -1) when there is no such pad.
int DxGetPadState(int pad, DxPadState* out);
// 0 and the state for a pad with the controller interface; -1 (state zero) otherwise.
int DxGetPadXInputState(int pad, DxPadXInputState* out);
// Bits 0 down, 1 left, 2 right, 3 up (stick past the dead zone, or the first hat); bit n + 3
// for button n (1 to 28). 0 when there is no such pad.
uint32_t DxGetPadInputBits(int pad);
