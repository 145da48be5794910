// Ends the kit once all tests of this program have run, so the graphics driver's memory is
// given back before the leak check.
#include <gtest/gtest.h>

#include "platform/dx.h"

namespace {
class KitEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (DxIsInitialized()) DxShutdown();
  }
};
const auto* const kitEnvironment = ::testing::AddGlobalTestEnvironment(new KitEnvironment);
}  // namespace
