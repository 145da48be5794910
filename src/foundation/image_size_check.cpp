#include "foundation/image_size_check.h"

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/message_lookup.h"
#include "foundation/read_limits.h"
#include "platform/dx.h"
#include "platform/dx_image_header.h"

namespace {

constexpr int64_t kBytesPerPixel = 4;

void ReportImageTooLarge(const std::string& name, int64_t width, int64_t height) {
  ReportError(true,
              FormatMessageText(LookUpMessage(L"■画像が大きすぎるため読み込めません（%s x %s ピクセル、上限は一辺 %s ピクセル、全体 %s ピクセル）"),
                                std::to_string(width).c_str(), std::to_string(height).c_str(),
                                std::to_string(MaxDecodedImageSide()).c_str(),
                                std::to_string(MaxDecodedImagePixels()).c_str()),
              name, ProcessingLocation(false));
}

}  // namespace

int64_t MaxDecodedImageSide() { return DxGetMaxImageSize(); }

int64_t MaxDecodedImagePixels() {
  return static_cast<int64_t>(ReadLimitOf(ReadKind::kDecodedImage).maxBytes) / kBytesPerPixel;
}

ImageSizeCheck CheckImageBeforeDecode(const std::string& name, const void* bytes, size_t size) {
  int64_t width = 0, height = 0;
  if (DxReadImageHeader(bytes, size, &width, &height) != 0) return ImageSizeCheck::kUnreadable;
  const int64_t side = MaxDecodedImageSide();
  if (width > side || height > side || width * height > MaxDecodedImagePixels()) {
    ReportImageTooLarge(name, width, height);
    return ImageSizeCheck::kTooLarge;
  }
  return ImageSizeCheck::kAllowed;
}
