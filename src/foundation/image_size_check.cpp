/*
 * Reads only the header of an image file's bytes and sorts it into four answers before anything is
 * decoded. The size bounds are the renderer's largest side and the decoded-image byte limit
 * divided by four bytes per pixel. A header the reader refuses for a reason other than size gets
 * its own report naming the bound; a header with no size is left for the caller to report.
 */
#include "foundation/image_size_check.h"

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/message_lookup.h"
#include "foundation/read_limits.h"
#include "platform/dx.h"
#include "platform/dx_image_header.h"

namespace {

// Each decoded pixel is counted as four bytes, so a decoded-image limit of 4,000 bytes allows
// 1,000 pixels.
constexpr int64_t kBytesPerPixel = 4;

// The size texts: the image's sides, then the bounds.
void ReportSizeRefusal(const wchar_t* key, const std::string& name, int64_t width, int64_t height) {
  // The four values fill the message's %s markers in order: width, height, largest side, most
  // pixels.
  ReportError(true,
              FormatMessageText(LookUpMessage(key), std::to_string(width).c_str(), std::to_string(height).c_str(),
                                std::to_string(MaxDecodedImageSide()).c_str(),
                                std::to_string(MaxDecodedImagePixels()).c_str()),
              name, ProcessingLocation(false));
}

void ReportImageTooLarge(const std::string& name, int64_t width, int64_t height) {
  ReportSizeRefusal(L"■画像が大きすぎるため読み込めません（%s x %s ピクセル、上限は一辺 %s ピクセル、全体 %s ピクセル）", name,
                    width, height);
}

// The report of a header refused by a bound other than the size's; false for none.
bool ReportHeaderRefusal(const std::string& name, DxImageRefusal refusal) {
  std::string text;
  switch (refusal) {
    // No refusal reason means nothing is reported, so the caller answers kUnreadable.
    case DxImageRefusal::kNone:
      return false;
    case DxImageRefusal::kFieldNamedTwice:
      text = LookUpMessage(L"■画像ファイルが大きさを二重に指定しているため読み込めません");
      break;
    case DxImageRefusal::kTooManyScans:
      text = FormatMessageText(LookUpMessage(L"■画像のスキャンが多すぎるため読み込めません（上限は %s スキャン、全スキャンで %s ピクセル）"),
                               std::to_string(kMostJpegScans).c_str(), std::to_string(kMostJpegScanPixels).c_str());
      break;
    case DxImageRefusal::kWorkBufferTooLarge:
      text = FormatMessageText(
          LookUpMessage(L"■画像の帯またはタイルが大きすぎるため読み込めません（上限は1ピクセル %s ビット、タイルは画像か一辺 %s ピクセルまで）"),
          std::to_string(kMostTiffBitsPerPixel).c_str(), std::to_string(kMostTiffTileSide).c_str());
      break;
  }
  ReportError(true, text, name, ProcessingLocation(false));
  return true;
}

}  // namespace

int64_t MaxDecodedImageSide() { return DxGetMaxImageSize(); }

int64_t MaxDecodedImagePixels() {
  return static_cast<int64_t>(ReadLimitOf(ReadKind::kDecodedImage).maxBytes) / kBytesPerPixel;
}

ImageSizeCheck CheckImageBeforeDecode(const std::string& name, const void* bytes, size_t size) {
  int64_t width = 0, height = 0;
  DxImageRefusal refusal = DxImageRefusal::kNone;
  if (DxReadImageHeader(bytes, size, &width, &height, &refusal) != 0)
    return ReportHeaderRefusal(name, refusal) ? ImageSizeCheck::kRefused : ImageSizeCheck::kUnreadable;
  const int64_t side = MaxDecodedImageSide();
  // A side past the bound ends the test before the product is formed. For example, 5000 x 5000
  // passes a side bound of 16384 but is refused if the pixel bound is under 25,000,000.
  if (width > side || height > side || width * height > MaxDecodedImagePixels()) {
    ReportImageTooLarge(name, width, height);
    return ImageSizeCheck::kTooLarge;
  }
  return ImageSizeCheck::kAllowed;
}
