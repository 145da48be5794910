// The game data alone (nothing registered) and with small fakes in place of the game
// tier: the defaults hold, and every effect reaches the registered hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_tier_hooks.h"
#include "gamedata/database.h"
#include "gamedata/processing_location.h"
#include "gamedata/string_variables.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_store_links.h"
#include "gamedata/variables.h"
#include "messages/message_table.h"

namespace {

// What the fakes were asked, in order.
std::vector<std::string> calls;

void Record(const std::string& call) { calls.push_back(call); }

class GameTierHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    SetSystemValueHooks({});
    SetMapVariableHooks({});
    SetProcessingLocationHooks({});
    SetWatchTextHooks({});
    ResetDatabaseFailureHooks();
  }
  void TearDown() override {
    ResetDatabaseFailureHooks();
    RegisterGameTierHooksForTests();
  }
};

TEST_F(GameTierHooksTest, NothingRegisteredGivesTheDefaults) {
  Game_Variables store{Game_Variables::BeforeStartUp{}};
  EXPECT_EQ(store.screenSound.Record(), nullptr);

  struct Row {
    int32_t id;
    int32_t read;  // after writing 7
  };
  const Row rows[] = {
      {9000000 + 0, 0},            // a system variable slot
      {9000000 + 95, 0},           // BGM volume
      {9100000 + 3 * 10 + 2, 0},   // map event 3's x: no map, no event
      {9180000 + 0 * 10 + 2, -1},  // the player's x: no player
      {9180000 + 2 * 10 + 6, -1},  // party member 2's direction
  };
  for (const Row& r : rows) {
    store.SetVariable(r.id, 7);
    EXPECT_EQ(store.GetVariable(r.id), r.read) << r.id;
  }

  store.SetStringVariable(9900000 + 26, "text");
  EXPECT_EQ(store.GetStringVariable(9900000 + 26), "");
  store.SetStringVariable(9100000 + 3 * 10 + 9, "Hero.png");
  EXPECT_EQ(store.GetStringVariable(9100000 + 3 * 10 + 9), kStringVariableError);

  // Without a map there is no map to keep self variables for.
  store.SetVariable(1000000 + 2 * 10 + 1, 42);
  EXPECT_EQ(store.GetVariable(1000000 + 2 * 10 + 1), 0);

  EXPECT_EQ(FormatProcessingLocation(false),
            std::string(GetMessageText(L"処理地点:【")) + GetMessageText(L" イベント処理[外]で問題が起きました 】"));
}

TEST_F(GameTierHooksTest, RegisteredFakesReceiveTheEffects) {
  static Game_ScreenSound* const kRecord = reinterpret_cast<Game_ScreenSound*>(0x10);
  SystemValueHooks values;
  values.liveRecord = [] { return kRecord; };
  values.readVariable = [](Game_Variables&, int n) { return n * 2; };
  values.writeVariable = [](Game_Variables&, int n, int32_t v) {
    Record("system " + std::to_string(n) + "=" + std::to_string(v));
  };
  values.readString = [](int n) -> StringRead { return "string " + std::to_string(n); };
  values.writeString = [](int n, const std::string& t) { Record("string " + std::to_string(n) + "=" + t); };
  SetSystemValueHooks(values);

  MapVariableHooks map;
  map.currentMapNumber = [] { return 4; };
  map.characterExists = [](CharacterRef who) { return !who.party || who.number == 0; };
  map.readCharacterInfo = [](CharacterRef who, int k) { return (who.party ? 1000 : 0) + who.number * 10 + k; };
  map.writeCharacterInfo = [](CharacterRef who, int k, int32_t v) {
    Record(std::string(who.party ? "party " : "event ") + std::to_string(who.number) + "." +
           std::to_string(k) + "=" + std::to_string(v));
  };
  map.characterGraphic = [](CharacterRef who) { return "graphic " + std::to_string(who.number); };
  map.setCharacterGraphic = [](CharacterRef who, const std::string& name) {
    Record(std::string(who.party ? "party " : "event ") + std::to_string(who.number) + " graphic=" + name);
  };
  SetMapVariableHooks(map);

  SetProcessingLocationHooks({[](bool published) {
    EventLocation at;
    at.mapEventId = published ? 1 : 5;
    at.line = 8;
    at.callerChain = "Ev1";
    return at;
  }});

  Game_Variables store{Game_Variables::BeforeStartUp{}};
  EXPECT_EQ(store.screenSound.Record(), kRecord);

  struct Row {
    int32_t id;
    int32_t read;
  };
  const Row rows[] = {
      {9000000 + 95, 190},
      {9100000 + 3 * 10 + 2, 32},
      {9100000 + 3 * 10 + 9, 0},    // the graphic slot reads 0 as a number
      {9180000 + 0 * 10 + 6, 1006},
      {9180000 + 2 * 10 + 6, -1},   // party member 2 does not exist
  };
  for (const Row& r : rows) EXPECT_EQ(store.GetVariable(r.id), r.read) << r.id;

  store.SetVariable(9000000 + 95, 60);
  store.SetVariable(9100000 + 3 * 10 + 2, 11);
  store.SetVariable(9180000 + 0 * 10 + 6, 8);
  store.SetVariable(9180000 + 2 * 10 + 6, 8);  // ignored: no such member
  store.SetStringVariable(9900000 + 26, "hello");
  store.SetStringVariable(9100000 + 3 * 10 + 9, "Hero.png");
  store.SetStringVariable(9100000 + 3 * 10 + 8, "ignored");  // only slot 9 holds a name
  EXPECT_EQ(calls, (std::vector<std::string>{"system 95=60", "event 3.2=11", "party 0.6=8",
                                             "string 26=hello", "event 3 graphic=Hero.png"}));
  EXPECT_EQ(store.GetStringVariable(9900000 + 26), "string 26");
  EXPECT_EQ(store.GetStringVariable(9180000 + 0 * 10 + 9), "graphic 0");

  // Map self variables go to the map the hook names, kept apart from map 0.
  store.SetVariable(1000000 + 2 * 10 + 1, 42);
  store.mapOverride = 0;
  EXPECT_EQ(store.GetVariable(1000000 + 2 * 10 + 1), 0);
  EXPECT_EQ(store.GetVariable(1000000 + 2 * 10 + 1), 42);

  const std::string location = FormatProcessingLocation(false);
  EXPECT_NE(location.find(FormatMessageText(GetMessageText(L"マップEv %d "), 5)), std::string::npos) << location;
  EXPECT_NE(location.find("<=[ Ev1 ]"), std::string::npos) << location;
}

}  // namespace
