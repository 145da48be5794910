// `--variable ID=VALUE`: parsed from the command line and written into the live store.
#include "app/variable_presets.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "gamedata/variables.h"
#include "support/game_state_fixture.h"

namespace {

TEST(VariablePresets, ParsesIdEqualsValue) {
  struct Case {
    const char* text;
    bool ok;
    int32_t id, value;
  };
  // Refused cases include a missing side of the "=", a negative id, trailing text after the value,
  // and a value one past the int32 maximum.
  const Case cases[] = {
      {"2000098=3", true, 2000098, 3},
      {"2000005=-7", true, 2000005, -7},
      {"5=2147483647", true, 5, 2147483647},
      {"2000098", false, 0, 0},
      {"=3", false, 0, 0},
      {"2000098=", false, 0, 0},
      {"-1=3", false, 0, 0},
      {"2000098=3x", false, 0, 0},
      {"2000098=2147483648", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Both fields start at -5, so a refused parse shows whether it wrote to the preset.
    VariablePreset p{-5, -5};
    ASSERT_EQ(ParseVariablePreset(c.text, &p), c.ok);
    if (c.ok) {
      EXPECT_EQ(p.id, c.id);
      EXPECT_EQ(p.value, c.value);
    } else {
      EXPECT_EQ(p.id, -5) << "left alone";
    }
  }
}

TEST(VariablePresets, CommandLineCollectsThemInOrderAndRefusesBadOnes) {
  PlayerOptions o;
  std::string error;
  // Repeating one id keeps both presets in command-line order, so the later value sits at index 1.
  ASSERT_TRUE(ParsePlayerArguments({"game", "--variable", "2000098=1", "--variable", "2000098=4"}, "/", &o, &error));
  ASSERT_EQ(o.variables.size(), 2u);
  EXPECT_EQ(o.variables[1].value, 4);
  EXPECT_FALSE(ParsePlayerArguments({"game", "--variable"}, "/", &o, &error));
  EXPECT_FALSE(ParsePlayerArguments({"game", "--variable", "x=1"}, "/", &o, &error));
  // This error comes from the last refused call, the malformed "x=1", and must name the option.
  EXPECT_NE(error.find("--variable"), std::string::npos);
}

class VariablePresetsApplied : public GameStateTest {};

TEST_F(VariablePresetsApplied, LaterPresetsOfOneIdWin) {
  // The first variable set gets 100 zeroed slots before the presets are written.
  LiveVariables.variableSets[0].assign(100, 0);
  // Presets apply in list order, so 2000098 ends at 5, not 1.
  ApplyVariablePresets({{2000098, 1}, {2000003, -2}, {2000098, 5}});
  EXPECT_EQ(LiveVariables.GetVariable(2000098), 5);
  EXPECT_EQ(LiveVariables.GetVariable(2000003), -2);
}

}  // namespace
