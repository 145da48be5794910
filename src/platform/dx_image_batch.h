// The image batch and the opaque-part draw (dx_image_batch.cpp, dx_draw.cpp): a switch for
// tests that compare the pixels drawn with and without them.
#pragma once

namespace dxtest {
// On (the default): one-to-one image copies are gathered into batches, parts known to be
// opaque draw without blending and parts known to be transparent are left out. Off: every
// image draw goes to the renderer on its own, blended as its mode says.
void SetImageFastPaths(bool on);
}  // namespace dxtest
