// Suites that play through OpenAL Soft's loopback device: the device is opened before a
// suite's first case and closed after its last; tests render its samples on request.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dx_sound.h"

namespace soundtest {

constexpr int kRate = 44100;  // the loopback device's sample rate

class LoopbackSoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_EQ(DxOpenLoopbackSoundDevice(kRate), 0);
  }
  static void TearDownTestSuite() { DxCloseSoundDevice(); }
};

}  // namespace soundtest
