// Fonts (first bodies).
#include "platform/dx.h"
#include "platform/dx_internal.h"

namespace dxi {
void FontShutdown() {}
bool CloseFont(int) { return false; }
}  // namespace dxi

namespace { int defaultSize = 16; }
void DxSetDefaultFontFace(const std::string&, int) {}
void DxSetDefaultFontSize(int size) { defaultSize = size; }
void DxSetDefaultFontThickness(int) {}
void DxSetDefaultFontType(int) {}
int DxGetDefaultFontSize() { return defaultSize; }
int DxMeasureText(const std::string& utf8) { return static_cast<int>(utf8.size()) * defaultSize / 2; }
int DxDrawText(int, int, const std::string&, uint32_t) { return 0; }
int DxCreateFont(const std::string&, int, int, int, int) { return -1; }
int DxMeasureTextWithFont(const std::string& utf8, int) { return DxMeasureText(utf8); }
int DxDrawTextWithFont(int, int, const std::string&, uint32_t, int, uint32_t) { return 0; }
std::string DxResolveFontFamily(const std::string&) { return "IPAGothic"; }
void DxResetFonts() {}
