// Gives one save operation the shared SaveBuffer to itself: the state of any operation
// it interrupts (a report during a load flushes queued writes) is put back when the
// scope ends, together with the format version and the text flag.
#pragma once

#include "foundation/save_buffer.h"

class SaveBufferScope {
 public:
  SaveBufferScope()
      : saved_(SaveBuffer), savedVersion_(SaveFormatVersion), savedUtf8_(SaveTextIsUtf8) {
    SaveBuffer.Reset();
  }
  ~SaveBufferScope() {
    SaveBuffer = saved_;
    SaveFormatVersion = savedVersion_;
    SaveTextIsUtf8 = savedUtf8_;
  }
  SaveBufferScope(const SaveBufferScope&) = delete;
  SaveBufferScope& operator=(const SaveBufferScope&) = delete;

 private:
  SaveBufferState saved_;
  int savedVersion_;
  int savedUtf8_;
};
