/*
 * Calls the registered presenting routine if one is set, otherwise the kit's present.
 */
#include "display/present.h"

#include "platform/dx.h"

namespace {
PresentFn presentHandler = nullptr;
}  // namespace

void SetPresentHandler(PresentFn fn) { presentHandler = fn; }

void PresentFrame() {
  if (presentHandler)
    presentHandler();
  else
    DxPresent();
}
