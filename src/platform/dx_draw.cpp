// Drawing, images and soft images (first bodies; see docs/platform.md).
#include "platform/dx.h"
#include "platform/dx_internal.h"

namespace dxi {
SharedTexture::~SharedTexture() {
  if (texture && S().renderer) SDL_DestroyTexture(texture);
}
bool DrawInit() { return true; }
void DrawShutdown() {}
bool CloseImage(int handle) {
  if (!Images().erase(handle)) return false;
  ReleaseHandle(handle);
  return true;
}
bool CloseSoftImage(int handle) {
  auto it = SoftImages().find(handle);
  if (it == SoftImages().end()) return false;
  if (it->second.surface) SDL_FreeSurface(it->second.surface);
  SoftImages().erase(it);
  ReleaseHandle(handle);
  return true;
}
}  // namespace dxi

using dxi::S;

void DxSetBlendMode(int mode, int param) { S().blendMode = mode; S().blendParam = param; }
void DxGetBlendMode(int* mode, int* param) { if (mode) *mode = S().blendMode; if (param) *param = S().blendParam; }
void DxSetDrawTint(int r, int g, int b) { S().tintR = r; S().tintG = g; S().tintB = b; }
void DxResetDrawTint() { DxSetDrawTint(255, 255, 255); }
void DxEnableMask(int on) { S().mask = on != 0; }
uint32_t DxPackColor(int r, int g, int b) {
  return 0xFF000000u | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}
int DxClearDrawScreen() { return 0; }
int DxDrawRect(int, int, int, int, uint32_t, int) { return 0; }
int DxDrawLine(int, int, int, int, uint32_t, int) { return 0; }
int DxDrawPixel(int, int, uint32_t) { return 0; }
int DxPresent() { return 0; }
int DxSetScreenSize(int w, int h) { if (w <= 0 || h <= 0) return -1; S().screenW = w; S().screenH = h; return 0; }
int DxLoadImage(const void*, size_t) { return -1; }
int DxLoadImageFile(const std::string&) { return -1; }
int DxCreateSubImage(int, int, int, int, int) { return -1; }
int DxGetImageSize(int image, int* w, int* h) {
  auto it = dxi::Images().find(image);
  if (it == dxi::Images().end()) return -1;
  if (w) *w = it->second.cell.w;
  if (h) *h = it->second.cell.h;
  return 0;
}
int DxGetImageCount() { return static_cast<int>(dxi::Images().size()); }
int DxDrawImage(int, int, int, int) { return 0; }
int DxDrawImageStretched(int, int, int, int, int, int) { return 0; }
int DxDrawImageRotated(double, double, double, double, double, int, int) { return 0; }
int DxDrawImagePart(int, int, int, int, int, int, int, int) { return 0; }
int DxMakeScreen(int, int, int) { return -1; }
int DxSetRenderTarget(int image) { S().renderTarget = image > 0 ? image : 0; return 0; }
int DxGetRenderTarget() { return S().renderTarget; }
int DxCaptureScreen(int, int, int, int) { return -1; }
int DxSaveScreenPng(const std::string&) { return -1; }
int DxLoadSoftImage(const void*, size_t) { return -1; }
int DxCreateSoftImage(int, int) { return -1; }
int DxGetSoftImageSize(int, int*, int*) { return -1; }
void DxGetSoftImagePixel(int, int, int, int* r, int* g, int* b, int* a) { if (r) *r = 0; if (g) *g = 0; if (b) *b = 0; if (a) *a = 0; }
void DxSetSoftImagePixel(int, int, int, int, int, int, int) {}
int DxCreateImageFromSoftImage(int) { return -1; }
int DxSaveSoftImagePng(const std::string&, int) { return -1; }
int DxDeleteSoftImage(int soft) { return dxi::CloseSoftImage(soft) ? 0 : -1; }
int DxGetMaxImageSize() { return 4096; }
