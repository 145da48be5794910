// The party graphics command (270).
#include <gtest/gtest.h>

#include "gamedata/screen_sound.h"
#include "gamedata/variables.h"
#include "interpreter/command_families.h"
#include "map/game_player.h"
#include "support/event_world.h"

namespace {

using testsupport::Commands;
using testsupport::Var;

// Each test starts from the event world with the party commands registered and a map of 20 by 15
// tiles.
class PartyCommandsTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    RegisterPartyCommands();
    GameMap.mapWidth = 20;
    GameMap.mapHeight = 15;
  }
  // Clears the map events left by an earlier Run, so each call starts only this one list, flagged
  // to start, and then runs the world for one frame. Without the clear, a test that calls Run
  // twice would also run its first list again.
  void Run(const EventCommandList& list) {
    GameMap.events.clear();
    GameMap.eventIndexById.clear();
    MapEventExtrasById.clear();
    AddEvent(1, list, 0).startFlag = true;
    StartWorld();
    Frames(1);
  }
  // Slot 1 is the player itself, and slots 2 to 6 are party[0] to party[4], so Slot(6) is
  // party[4]. Names() reads the six slots in this order.
  static Game_Character& Slot(int n) {
    return n == 1 ? static_cast<Game_Character&>(GamePlayer) : GamePlayer.party[size_t(n - 2)];
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int s = 1; s <= 6; ++s) out.push_back(Slot(s).graphicName);
    return out;
  }
  void Name(int slot, const std::string& name) { Slot(slot).SetGraphic(name); }
};

TEST_F(PartyCommandsTest, InsertAtOneShiftsTheLineUp) {
  // The slots are named c1 to c6. An insert at slot 1 pushes every name one slot back, and c6
  // drops off the end of the six.
  for (int s = 1; s <= 6; ++s) Name(s, std::string(1, 'c').append(std::to_string(s)));
  // The low bits of args[1] pick the form (1 inserts here, 3 removes by name, 4 takes a
  // sub-operation from bit 4 up), args[2] is the slot and the string is the graphic.
  Run(Commands().Add({270, 1, 1}, 0, {"new"}).List());
  EXPECT_EQ(Names(), (std::vector<std::string>{"new", "c1", "c2", "c3", "c4", "c5"}));
}

TEST_F(PartyCommandsTest, CloseGapsMovesFilledSlotsForward) {
  Name(1, "a");
  Name(3, "b");
  Name(5, "c");
  // Sub-operation 0 moves the filled slots forward and keeps a, b and c in their order.
  Run(Commands().Add({270, 4 | (0 << 4)}).List());
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "", "", ""}));
}

TEST_F(PartyCommandsTest, RestoreWithoutBackupClearsAndBackupRoundTrips) {
  Name(2, "x");
  // Sub-operation 8 restores the backup. Since no backup has been taken yet, every slot is
  // cleared, slot 2's "x" among them.
  Run(Commands().Add({270, 4 | (8 << 4)}).List());
  EXPECT_EQ(Names(), std::vector<std::string>(6, ""));
  Name(4, "y");
  // Sub-operation 7 takes the backup holding "y" in slot 4. Whatever sub-operation 1 changes in
  // between, the restore by 8 brings "y" back.
  Run(Commands().Add({270, 4 | (7 << 4)}).Add({270, 4 | (1 << 4)}).Add({270, 4 | (8 << 4)}).List());
  EXPECT_EQ(Slot(4).graphicName, "y");
}

TEST_F(PartyCommandsTest, TheBackupIsKeptInTheSavedScreenRecord) {
  Name(1, "hero");
  // The backup keeps six names and six layer tables, so table index 2 belongs to slot 3, and its
  // layer 2 holds "hat".
  Slot(3).SetGraphicByName(2, "hat");
  Run(Commands().Add({270, 4 | (7 << 4)}).List());
  ASSERT_EQ(LiveScreenSound.PartyGraphicNames.size(), 6u);
  EXPECT_EQ(LiveScreenSound.PartyGraphicNames[0], "hero");
  ASSERT_EQ(LiveScreenSound.PartyGraphicTables.size(), 6u);
  EXPECT_EQ(LiveScreenSound.PartyGraphicTables[2].at(2), "hat");
  // A loaded record's backup is the one restored; a save without layer maps restores
  // the names alone.
  LiveScreenSound.PartyGraphicNames = {"loaded", "", "", "", "", ""};
  // With the tables empty, the restore writes only the names.
  LiveScreenSound.PartyGraphicTables.clear();
  Run(Commands().Add({270, 4 | (8 << 4)}).List());
  EXPECT_EQ(Names(), (std::vector<std::string>{"loaded", "", "", "", "", ""}));
}

TEST_F(PartyCommandsTest, EveryRunGivesTheMembersThePlayersStoredValue) {
  LiveScreenSound.playerImageNumber = 12;
  // Even with sub-operation 15, every member gets the stored playerImageNumber in pageFlags[0] and
  // a spriteState of -1.
  Run(Commands().Add({270, 4 | (15 << 4)}).List());  // an operation that does nothing else
  for (const Game_Character& m : GamePlayer.party) {
    EXPECT_EQ(m.pageFlags.at(0), 12);
    EXPECT_EQ(m.spriteState, -1);
  }
}

TEST_F(PartyCommandsTest, RemoveByNameEmptiesBackedUpLayersToo) {
  Name(1, "hero");
  Name(3, "hero");
  Name(2, "other");
  Slot(2).SetGraphicByName(1, "hero");
  Run(Commands().Add({270, 4 | (7 << 4)}).List());  // the backup holds slot 2's layer 1
  // Removing "hero" empties slots 1 and 3. It also empties the layer 1 of slot 2 that held "hero",
  // although that layer was backed up before.
  Run(Commands().Add({270, 3}, 0, {"hero"}).List());
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "other", "", "", "", ""}));
  EXPECT_EQ(Slot(2).layerGraphics[1], "");
}

TEST_F(PartyCommandsTest, FollowingLockstepAndGather) {
  GamePlayer.x = 7;
  // Sub-operation 9 turns following on, 3 turns lockstep on, and 2 gathers the members onto the
  // player's x of 7. Later, 10 and 4 turn the first two off.
  Run(Commands().Add({270, 4 | (9 << 4)}).Add({270, 4 | (3 << 4)}).Add({270, 4 | (2 << 4)}).List());
  EXPECT_TRUE(PartyFollowing);
  EXPECT_TRUE(GamePlayer.partyLockstep);
  EXPECT_EQ(Slot(6).x, 7);
  Run(Commands().Add({270, 4 | (10 << 4)}).Add({270, 4 | (4 << 4)}).List());
  EXPECT_FALSE(PartyFollowing);
  EXPECT_FALSE(GamePlayer.partyLockstep);
}

TEST_F(PartyCommandsTest, HideAndShowTouchAllSix) {
  // Sub-operation 5 sets opacity 0 on the player and all five members, and 6 sets it back to 255.
  Run(Commands().Add({270, 4 | (5 << 4)}).List());
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(Slot(s).opacity, 0) << s;
  Run(Commands().Add({270, 4 | (6 << 4)}).List());
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(Slot(s).opacity, 255) << s;
}

TEST_F(PartyCommandsTest, SlotOutsideOneToSixIsReported) {
  Name(1, "keep");
  const size_t before = Reports().size();
  // Slots 0 and 7 each add one report and leave the names as they were.
  Run(Commands().Add({270, 0, 0}).Add({270, 0, 7}).List());
  EXPECT_EQ(Reports().size(), before + 2);
  EXPECT_EQ(Slot(1).graphicName, "keep");
}

}  // namespace
