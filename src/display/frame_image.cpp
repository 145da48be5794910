#include "display/frame_image.h"

#include "display/display_state.h"
#include "gamedata/screen_size.h"

int EncodeGameFrame(DxImageFormat format, std::vector<uint8_t>* out) {
  if (GameDisplay.GameBuffer != -1) {
    // The buffer laid unscaled into the back screen's corner, which the next present
    // covers again with the stretched picture.
    const int target = DxGetRenderTarget();
    int mode = DX_BLEND_NONE, param = 255;
    DxGetBlendMode(&mode, &param);
    DxSetRenderTarget(-2);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxDrawImage(0, 0, GameDisplay.GameBuffer, 0);
    DxSetBlendMode(mode, param);
    DxSetRenderTarget(target);
  }
  return DxEncodeScreenImage(ScreenWidth, ScreenHeight, format, out);
}
