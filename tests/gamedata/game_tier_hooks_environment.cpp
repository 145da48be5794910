// The game-data suites run with the game tier's hooks installed, as the player does;
// the hook tests swap in their own and put these back.
#include <gtest/gtest.h>

#include "game_tier_hooks.h"

namespace {

class GameTierHooks : public ::testing::Environment {
 public:
  void SetUp() override { RegisterGameTierHooksForTests(); }
};

[[maybe_unused]] ::testing::Environment* const kHooks =
    ::testing::AddGlobalTestEnvironment(new GameTierHooks);

}  // namespace
