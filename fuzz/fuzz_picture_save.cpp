// Fuzzes the pictures' section of a save body, at a save format taken from the first
// two bytes, into a snapshot list (no images).
#include <cstdint>
#include <vector>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "foundation/save_buffer.h"
#include "picture/picture_list.h"
#include "platform/dx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dxtest::CaptureMessageBoxes(true);
  SceneNumber = 0;  // reports are dropped: no log files while fuzzing
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::vector<uint8_t> bytes(data + 2, data + size);
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  SaveFormatVersion = 100 + (data[0] % 60);
  SaveTextIsUtf8 = data[1] & 1;
  Game_PictureList list;
  list.ReadFromSave(false);
  SaveBuffer.Reset();
  dxtest::TakeMessageBoxes();
  return 0;
}
