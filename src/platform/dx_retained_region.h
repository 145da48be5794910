// The retained region (dx_retained_region.cpp): a run of draws onto a freshly cleared back
// screen whose result is kept in a texture between frames. When the next frame's run draws
// the same copies of the same unchanged images, the kept texture is copied instead of drawing
// them again. The pixels are those the draws give either way.
#pragma once

// Between these two calls image copies are recorded instead of drawn. Anything else that
// reaches the renderer (another kind of draw, a target switch, a read-back, a draw area, a
// capture) draws what was recorded in its place and the rest of the region draws as usual.
// A region that does not start on a whole back screen cleared since its last draw records
// nothing. Regions do not nest: a begin inside one is ignored, as is an end outside one.
void DxBeginRetainedRegion();
void DxEndRetainedRegion();

// Begins a region for the scope: ended when the scope ends.
class DxRetainedRegionScope {
 public:
  DxRetainedRegionScope() { DxBeginRetainedRegion(); }
  ~DxRetainedRegionScope() { DxEndRetainedRegion(); }
  DxRetainedRegionScope(const DxRetainedRegionScope&) = delete;
  DxRetainedRegionScope& operator=(const DxRetainedRegionScope&) = delete;
};

namespace dxtest {
// On (the default) or off: off, a region records nothing and its draws go as they come.
void SetRetainedRegions(bool on);
bool RetainedRegionsOn();
// How regions ended since the last reset: the kept texture copied, the recorded draws
// drawn into the kept texture and it copied, drawn straight into the target (a changed or
// first run), and ended early by another renderer operation.
struct RetainedRegionCounts {
  int copied = 0, kept = 0, direct = 0, interrupted = 0;
};
RetainedRegionCounts TakeRetainedRegionCounts();
// Whether a region records now.
bool RetainedRegionRecording();
}  // namespace dxtest
