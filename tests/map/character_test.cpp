/*
 * Checks how a map character moves, collides, follows move routes, animates and is saved and
 * restored, on a small test map, mostly through shared globals: GameMap, GamePlayer, the byte
 * settings, GameDataVersion and SaveBuffer. CharacterTest resets those globals before each test,
 * and settings changed with SetByte only affect characters constructed afterwards.
 * CharacterSaveTest writes a player in two passes, first counting the bytes and then writing them
 * into a buffer of exactly that size, and reads the record back. RecordBytes builds records by
 * hand, field by field, to check which fields each save format reads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/save_buffer.h"
#include "foundation/text_encoding.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/gamedata_test_support.h"
#include "gamedata/random.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "map/character_settings.h"
#include "map/game_character.h"
#include "map/map_test_support.h"
#include "map/map_units.h"
#include "messages/message_table.h"

namespace {

// Each test starts on a fresh 10 by 10 map. The player is parked at (18, 18) so it does not block
// the characters under test, and the last error text is cleared so a report from an earlier test
// cannot satisfy a later check.
class CharacterTest : public MapTest {
 protected:
  void SetUp() override {
    // The base setup runs first so that the overrides below come after its defaults.
    MapTest::SetUp();
    ChipSize = 32;
    FrameUnit = 1;
    MakeMap(10, 10);
    // Resetting the player by value drops any position, route or graphic left by a previous test.
    GamePlayer = Game_Player();
    GamePlayer.isPlayerSide = true;
    GamePlayer.x = GamePlayer.y = 18;  // out of the way, bottom right
    LastErrorText.clear();
  }
  // Appends an event whose id and data id match and whose graphic defaults to a non-empty name, so
  // by default it blocks as a solid character. It rebuilds the event indexes after the insertion
  // so that position-based checks see the new event.
  Game_Event& AddEvent(int id, int x, int y, const std::string& graphic = "ev.png") {
    Game_Event& e = GameMap.events.emplace_back();
    e.id = e.data.id = id;
    e.x = x;
    e.y = y;
    e.graphicName = graphic;
    GameMap.RebuildEventIndexes();
    return e;
  }
  // Puts the drawn position exactly on the grid position. With ChipSize 32, x = 6 gives realX 384,
  // which is 6 * 64. This makes UpdateMovingFlag report the character as standing, so it can take
  // a fresh step.
  static void Rest(Game_Character& c) {
    c.realX = c.x * ChipSize * 2;
    c.realY = c.y * ChipSize * 2;
  }
  // Writes through the pointer held in byteFields, narrowing to int8_t.
  static void SetByte(size_t i, int v) { *GameBasicSettings.byteFields[i] = static_cast<int8_t>(v); }
};

TEST_F(CharacterTest, DefaultsAndScreenPosition) {
  Game_Character c;
  EXPECT_EQ(c.id, -2);
  EXPECT_EQ(c.direction, 2);
  EXPECT_EQ(c.pattern, 1);
  EXPECT_EQ(c.stopPattern, 1);
  EXPECT_EQ(c.moveSpeed, 3);
  EXPECT_EQ(c.moveFrequency, 6);
  EXPECT_EQ(c.animSpeed, 2);
  EXPECT_EQ(c.stepLength, 1);
  EXPECT_EQ(c.copySourceId, -999);
  EXPECT_EQ(c.moveRoute, MoveRoute::PageDefault());
  EXPECT_EQ(c.pageFlags, std::vector<uint8_t>{0});
  EXPECT_FALSE(c.HasTarget());
  EXPECT_EQ(c.layerGraphics.count(0), 1u);

  // Five walk patterns give pattern, stopPattern and patternBase 2, and whole-tile steps double
  // stepLength. Only a character constructed after the settings change sees these values, which is
  // why a new character is made here.
  SetByte(kSettingWalkPatterns, 5);
  SetByte(kSettingWholeTileSteps, 1);
  SetByte(kSettingTallCollision, 1);
  Game_Character five;
  EXPECT_EQ(five.pattern, 2);
  EXPECT_EQ(five.stopPattern, 2);
  EXPECT_EQ(five.patternBase, 2);
  EXPECT_EQ(five.stepLength, 2);
  EXPECT_TRUE(five.tallCollision);

  // With last argument 1 the position is taken as given: x = 3 gives realX 3 * 64 = 192.
  c.MoveTo(3, 0, 1);
  EXPECT_EQ(c.realX, 192);
  EXPECT_FALSE(c.UpdateMovingFlag());
  // realX is now 20 units ahead, which is exactly 4 * pendingStepX (4 * 5). That offset still
  // counts as standing, not moving.
  c.pendingStepX = 5;
  c.realX += 20;
  EXPECT_FALSE(c.UpdateMovingFlag()) << "ahead by exactly 4 x pendingStepX stands";

  const int32_t ground = c.ScreenY(false);
  // A jump with jumpCount equal to jumpPeak, both 10, lifts the drawn position 60 pixels above the
  // ground.
  c.jumpCount = c.jumpPeak = 10;
  EXPECT_EQ(ground - c.ScreenY(false), 60);

  // realX -160 is 40 pixels left of the view, at 4 units per pixel. On a looping map ScreenX(true)
  // wraps it: -40 plus half a chip (16) plus one map width (10 * 32) gives 296. ScreenX(false)
  // does not wrap and gives -40 + 16 = -24.
  GameMap.loopHorizontal = true;
  c.realX = -4 * 40;  // 40 pixels left of the view
  EXPECT_EQ(c.ScreenX(true), -40 + 16 + 10 * 32);
  EXPECT_EQ(c.ScreenX(false), -24);
}

// One CanMove query: a description, the start position, a numpad direction (2 down, 4 left, 6
// right, 8 up, 3 down-right) and the expected answer.
struct MoveCase {
  const char* what;
  int x, y, direction;
  bool allowed;
};

TEST_F(CharacterTest, CanMoveAgainstEdgesTilesAndCharacters) {
  // Marks chip (2, 2) as a wall, so the cases below can check steps into it, beside it and
  // diagonally into it.
  SetTile(2, 2, kBaseChip + 1);
  GameMap.chipAttributes[kBaseChip + 1] = kChipWall;
  Game_Character c;
  c.id = 5;
  c.graphicName = "c.png";
  const MoveCase plain[] = {
      {"17 steps right to 18", 17, 0, 6, true},
      {"18 may not step to 19", 18, 0, 6, false},
      {"left edge", 0, 0, 4, false},
      {"top edge", 0, 0, 8, false},
      {"into the wall", 2, 4, 6, false},
      {"beside the wall", 2, 6, 6, true},
      {"diagonal into the wall", 3, 3, 3, false},
  };
  // The message is streamed so that a failing case names itself.
  for (const MoveCase& m : plain) EXPECT_EQ(c.CanMove(m.x, m.y, m.direction), m.allowed) << m.what;

  // The up step from (12, 14) targets (12, 13). The event sits one row higher, so it only blocks
  // once tallCollision widens the check to the row above the target.
  Game_Event& above = AddEvent(1, 12, 12);
  EXPECT_TRUE(c.CanMove(12, 14, 8));
  c.tallCollision = true;
  EXPECT_FALSE(c.CanMove(12, 14, 8)) << "the row above the target holds an event";
  c.tallCollision = false;
  // Moves the event out of the way for the checks that follow.
  above.y = 0;

  // A two-position step from 16 lands on 18 and is allowed; from 18 it would leave the map.
  c.stepLength = 2;
  EXPECT_TRUE(c.CanMove(16, 0, 6));
  EXPECT_FALSE(c.CanMove(18, 0, 6));
  c.stepLength = 1;

  // Passing through ignores the wall but not the map edge.
  c.through = true;
  EXPECT_TRUE(c.CanMove(2, 4, 6));
  EXPECT_FALSE(c.CanMove(18, 0, 6)) << "map edges hold even a character passing through";
  c.through = false;
}

TEST_F(CharacterTest, CharactersBlockByGraphicAndFlags) {
  // An event without a graphic and the player do not block each other in either direction.
  Game_Event& bare = AddEvent(1, 10, 10, "");
  Game_Character& player = GamePlayer;
  player.x = 9;
  player.y = 10;
  player.graphicName = "p.png";
  EXPECT_TRUE(player.CanMove(9, 10, 6)) << "the player walks through an event without graphic";
  EXPECT_TRUE(bare.CanMove(11, 10, 4)) << "and it walks through the player";

  Game_Event& solid = AddEvent(2, 10, 14);
  player.y = 14;
  // An event with a graphic blocks the player unless it passes through.
  EXPECT_FALSE(player.CanMove(9, 14, 6));
  solid.through = true;
  EXPECT_TRUE(player.CanMove(9, 14, 6));
  solid.through = false;

  Game_Event& walker = AddEvent(3, 4, 4);
  walker.graphicName = "";
  EXPECT_FALSE(walker.CanMove(8, 14, 6)) << "any event blocks another event";
  walker.graphicName = "w.png";
  EXPECT_FALSE(walker.CanMove(7, 13, 3)) << "a character with graphic is blocked by the player";

  // A party member with noCollision passes even where the event at (10, 14) stands.
  Game_Character member;
  member.noCollision = true;
  member.id = -3;
  EXPECT_TRUE(member.IsPassableStep(9, 14, 6));
}

TEST_F(CharacterTest, LoopingEdgesWrapColumnsAndRows) {
  // With both axes looping, a right step from 19 wraps to 0 and an up step from 0 wraps to 19.
  GameMap.loopHorizontal = GameMap.loopVertical = true;
  Game_Character c;
  c.id = 9;
  EXPECT_TRUE(c.CanMove(19, 0, 6));
  EXPECT_TRUE(c.CanMove(0, 0, 8));
  AddEvent(1, 0, 6);
  // A step from 18 to 19 is refused when column 0 holds an event, so the check covers the column
  // past the target across the wrap.
  EXPECT_FALSE(c.CanMove(18, 6, 6)) << "an event at column 0 fills column 19's neighbour";
  AddEvent(2, 6, 0);
  EXPECT_FALSE(c.CanMove(6, 1, 8)) << "row 0 across the top edge";
  EXPECT_FALSE(c.CanMove(6, 19, 2)) << "row 0 is below row 19";
}

TEST_F(CharacterTest, DiagonalStepsSlidesAndSubSteps) {
  Game_Character c;
  c.id = 4;
  c.x = c.y = 6;
  // With true the diagonal moves both axes at once and faces 3.
  c.MoveDownRight(true);
  EXPECT_EQ(c.x, 7);
  EXPECT_EQ(c.y, 7);
  EXPECT_EQ(c.direction, 3);

  // A wall below-left: the four tests refuse the diagonal.
  SetTile(3, 4, kBaseChip + 1);
  GameMap.chipAttributes[kBaseChip + 1] = kChipWall;
  c.x = 8;
  c.y = 6;
  c.MoveDownLeft(false);
  EXPECT_EQ(c.x, 8) << "no slide without the flag";
  // With the slide flag, the blocked diagonal becomes a straight step along one axis, chosen by
  // lastStepDirection.
  c.slideOnBlockedDiagonal = true;
  c.lastStepDirection = 2;
  c.pendingStepY = 3;
  c.MoveDownLeft(false);
  EXPECT_EQ(c.x, 7) << "last step down: slides left first";
  EXPECT_EQ(c.y, 6);
  EXPECT_EQ(c.pendingStepY, 0) << "a slide along h clears the vertical sub-step";
  EXPECT_EQ(c.lastStepDirection, 4);

  // After a horizontal last step the slide tries the vertical part first.
  c.x = 10;
  c.y = 6;
  c.lastStepDirection = 6;
  c.MoveDownLeft(false);
  EXPECT_EQ(c.y, 7) << "otherwise down first";

  c.eightWayFacing = false;
  c.direction = 6;
  c.MoveUpLeft(true);
  EXPECT_EQ(c.direction, 4) << "four-way: facing right turns to the horizontal part";

  c.direction = 6;
  c.x = c.y = 12;
  // A backward step moves opposite the facing without turning. directionFix is expected to be
  // false again afterwards.
  c.MoveBackward();
  EXPECT_EQ(c.x, 11);
  EXPECT_EQ(c.direction, 6);
  EXPECT_FALSE(c.directionFix);
}

TEST_F(CharacterTest, PursuitAndFlight) {
  Game_Character c;
  c.id = 1;
  c.x = 4;
  c.y = 4;
  GamePlayer.x = 10;
  GamePlayer.y = 10;
  // From (4, 4) toward (10, 10) the offsets are equal, so the step is diagonal and sets slideOnce.
  c.MoveTowardPlayer();
  EXPECT_EQ(c.x, 5);
  EXPECT_EQ(c.y, 5);
  EXPECT_TRUE(c.slideOnce);
  GameDataVersion = 340;
  c.MoveAwayFromPlayer();
  EXPECT_EQ(c.x, 4);
  EXPECT_EQ(c.y, 4);

  // Limited to four directions, an exact diagonal needs a random choice of axis. Each seed is
  // tried in turn until both answers have been seen, and each step moves one axis by one, so x + y
  // is always 9.
  SetByte(kSettingMoveDirections, 4);
  // An exact diagonal: one draw picks the axis; both answers happen.
  bool horizontal = false, vertical = false;
  for (uint32_t seed = 1; seed < 40 && !(horizontal && vertical); ++seed) {
    Random(2, seed);
    c.x = c.y = 4;
    // Resting before every attempt lets the character take a new step each time.
    Rest(c);
    c.MoveTowardPlayer();
    (c.x == 5 ? horizontal : vertical) = true;
    EXPECT_EQ(c.x + c.y, 9);
  }
  EXPECT_TRUE(horizontal);
  EXPECT_TRUE(vertical);
}

TEST_F(CharacterTest, MoveToReportsAndClamps) {
  GameMap.mapWidth = 20;
  ReportWatch watch;
  Game_Character c;
  // With last argument 0 the coordinates are doubled: y 3 becomes 6, and x 25 becomes 50, which is
  // clamped to 38 and reported.
  c.MoveTo(25, 3, 0);
  EXPECT_EQ(c.x, 38);
  EXPECT_EQ(c.y, 6);
  EXPECT_TRUE(watch.Reported()) << watch.Text();
  watch.Clear();
  c.MoveTo(-3, 2, 1);
  EXPECT_EQ(c.x, 0) << "a negative position is clamped on a closed map";
  EXPECT_TRUE(watch.Reported());
  watch.Clear();
  // On a looping map, -3 wraps modulo 40 to 37 and nothing is reported.
  GameMap.loopHorizontal = true;
  c.MoveTo(-3, 2, 1);
  EXPECT_EQ(c.x, 37) << "and wrapped on a looping one";
  EXPECT_FALSE(watch.Reported());
  GameMap.mapWidth = 0;
  c.MoveTo(7, 7, 1);  // no map: no remainder by zero
  EXPECT_EQ(c.x, 7);
}

TEST_F(CharacterTest, MoveToNamesTheCommandThatAskedForThePlacement) {
  GameMap.mapWidth = 20;
  MoveOriginLocation = {1, 3, -1, 5};  // as the move-location command leaves it
  CurrentInterpreter = nullptr;        // the map scene carries the transfer out later
  ProcessingMapEventId = 8;            // the events have moved on since
  ProcessingLine = 40;
  ReportWatch watch;
  Game_Character c;
  c.MoveTo(25, 3, 0);
  ASSERT_TRUE(watch.Reported());
  EXPECT_NE(watch.Text().find(FormatMessageText(GetMessageText(L"マップEv %d "), 3)), std::string::npos)
      << watch.Text();
  EXPECT_NE(watch.Text().find(FormatMessageText(GetMessageText(L"行 %d 】"), 5)), std::string::npos);
  EXPECT_EQ(ProcessingMapEventId, 8) << "the published location is restored";
  EXPECT_EQ(ProcessingLine, 40);
  // Resetting the game state clears the stored origin line back to -1.
  ResetGameState(true);
  EXPECT_EQ(MoveOriginLocation.line, -1);
}

TEST_F(CharacterTest, JumpsAndTurns) {
  Game_Character c;
  c.x = c.y = 6;
  // A jump in place peaks at 6 and lasts 12 frames, twice the peak.
  c.JumpBy(0, 0);
  EXPECT_EQ(c.jumpPeak, 6);
  EXPECT_EQ(c.jumpCount, 12);

  SetTile(5, 3, kBaseChip + 1);
  GameMap.chipAttributes[kBaseChip + 1] = kChipWall;
  Game_Character b;
  b.x = b.y = 6;
  // The landing cell holds a wall, so the jump only turns the character toward it (6) and never
  // starts.
  b.Jump(4, 0);
  EXPECT_EQ(b.x, 6) << "blocked landing";
  EXPECT_EQ(b.direction, 6) << "only turns";
  EXPECT_EQ(b.jumpCount, 0);

  Game_Character far;
  // On a closed map first, then on a looping one, huge offsets must not overflow. The loop jump
  // still starts and survives a few updates.
  far.JumpBy(2000000000, 0);  // a long jump on a loop: no overflow
  GameMap.loopHorizontal = true;
  far.x = 0;
  far.JumpBy(100000, 0);
  EXPECT_GT(far.jumpCount, 0);
  for (int i = 0; i < 3; ++i) far.Update();

  // Each row gives facing mode, start direction and the expected result of a left and of a right
  // turn. Eight-way turns go 45 degrees; four-way turns go 90 degrees.
  struct Turn { bool eight; int from, left, right; };
  const Turn turns[] = {{true, 2, 1, 3}, {true, 8, 9, 7}, {true, 4, 7, 1},
                        {false, 2, 4, 6}, {false, 8, 6, 4}, {false, 6, 2, 8}};
  for (const Turn& t : turns) {
    Game_Character k;
    k.eightWayFacing = t.eight;
    k.direction = static_cast<int16_t>(t.from);
    k.TurnLeft();
    EXPECT_EQ(k.direction, t.left) << t.from;
    k.direction = static_cast<int16_t>(t.from);
    k.TurnRight();
    EXPECT_EQ(k.direction, t.right) << t.from;
  }

  Game_Character a;
  // The offset (1, -1) points up-right, 9, in eight-way mode. In four-way mode with data version
  // 331 the same offset gives 8.
  a.TurnTowardAngle(1, -1);
  EXPECT_EQ(a.direction, 9);
  a.eightWayFacing = false;
  a.direction = 2;
  GameDataVersion = 331;
  a.TurnTowardAngle(1, -1);
  EXPECT_EQ(a.direction, 8);
  // A fixed direction ignores the turn.
  a.directionFix = true;
  a.TurnTowardAngle(0, 1);
  EXPECT_EQ(a.direction, 8);
}

TEST_F(CharacterTest, GraphicsAndPictureLinks) {
  struct Name { const char* file; int option; };
  // The suffix before the extension sets the sprite option: T gives 1, TX gives 2 even with an
  // upper-case extension, $ gives -1, and none gives 0.
  const Name names[] = {{"a.png", 0}, {"aT.png", 1}, {"aTX.PNG", 2}, {"a$.png", -1}, {"a.PNG", 0}};
  Game_Character c;
  for (const Name& n : names) {
    c.SetGraphic(n.file);
    EXPECT_EQ(c.spriteOption, n.option) << n.file;
  }
  EXPECT_TRUE(c.changedLayers[0]);
  c.SetGraphicByName(2, "hat.png");
  c.SetGraphicByName(3, "cape.png");
  // <CLEAR> on layer 0 drops the other layers and keeps layer 0 with the last graphic set.
  c.SetGraphicByName(0, "<CLEAR>");
  ASSERT_EQ(c.layerGraphics.size(), 1u);
  EXPECT_EQ(c.layerGraphics[0], "a.PNG");

  Game_Character erased;
  erased.id = 3;
  // An erased character with an event id ignores SetGraphic and keeps an empty name.
  erased.erased = true;
  erased.SetGraphic("x.png");
  EXPECT_EQ(erased.graphicName, "");

  // Second argument 1 stores the link in set 2 and -1 in set 0. Binding picture 5 again removes it
  // from the set it was in before.
  c.BindPicture(5, 1, 7);
  c.BindPicture(5, -1, 8);
  EXPECT_EQ(c.pictureLinks[2].count(5), 0u);
  EXPECT_EQ(c.pictureLinks[0].at(5), 8);
  c.RefreshPictureBindings();
  EXPECT_TRUE(c.hasPictureLinks);
  // After the call with -100, no links remain, as the refresh then reports.
  c.BindPicture(0, -100, 0);
  c.RefreshPictureBindings();
  EXPECT_FALSE(c.hasPictureLinks);
}

// Builds a move command with no text.
MoveCommand Cmd(uint8_t code, IntList args = {}) { return MoveCommand{code, std::move(args), {}}; }

// Starts from the page default and sets options[5]. The tests use flag 1 to repeat the route and
// flag 2 to skip blocked steps.
MoveRoute Route(std::initializer_list<MoveCommand> commands, uint8_t flags = 0) {
  MoveRoute r = MoveRoute::PageDefault();
  r.options[5] = flags;
  r.commands = commands;
  return r;
}

TEST_F(CharacterTest, RoutesRunSettingsAtOnceAndRetryOrSkipSteps) {
  Game_Character c;
  c.id = 1;
  c.x = c.y = 6;
  Rest(c);
  c.moveRoute = Route({Cmd(42)});  // its own route
  // The setting commands all run within this one call and clamp their values: speed 9 becomes 6
  // and opacity 300 becomes 255. Flag 1 rewinds the index to 0, so the next Update runs them again
  // and restores opacity 7 to 255.
  c.ForceMoveRoute(Route({Cmd(29, {9}), Cmd(31, {200}), Cmd(45, {300}), Cmd(30, {4})}, 1));
  EXPECT_EQ(c.moveSpeed, 6) << "speeds clamp to the table";
  EXPECT_EQ(c.animSpeed, 6);
  EXPECT_EQ(c.opacity, 255);
  EXPECT_EQ(c.routeIndex, 0) << "repeats from the start, in the next frame";
  c.opacity = 7;
  c.Update();
  EXPECT_EQ(c.opacity, 255);

  // A route forced over a forced route: opacity -5 clamps to 0. When it ends, the character
  // returns to its own route, not to the first forced one.
  c.ForceMoveRoute(Route({Cmd(45, {-5})}));
  EXPECT_EQ(c.opacity, 0);
  EXPECT_FALSE(c.forcedRoute) << "a nested route returns to the route before both";
  EXPECT_EQ(c.moveRoute, Route({Cmd(42)}));

  Game_Character w;
  w.id = 2;
  w.x = 18;
  w.y = 6;
  Rest(w);
  // At x = 18 the step cannot be made, so without flags the index stays on it. With flag 2 it is
  // skipped and the next command sets opacity 9.
  w.ForceMoveRoute(Route({Cmd(2), Cmd(45, {9})}));
  w.Update();
  EXPECT_EQ(w.routeIndex, 0) << "a blocked step is retried";
  w.ForceMoveRoute(Route({Cmd(2), Cmd(45, {9})}, 2));
  w.Update();
  EXPECT_EQ(w.opacity, 9) << "or skipped with the flag";

  Game_Character j;
  j.x = j.y = 2;
  Rest(j);
  // The arguments 3 and 4 move the character from (2, 2) to (6, 8) within the same call.
  j.ForceMoveRoute(Route({Cmd(62, {3, 4})}));
  EXPECT_EQ(j.x, 6);
  EXPECT_EQ(j.y, 8);
}

TEST_F(CharacterTest, RoutesStepTowardACharacterOrATile) {
  AddEvent(7, 10, 4);
  struct Case {
    MoveCommand command;
    int x, y;    // where the character stands after the call
    int index;   // the route index after it
  };
  // Every case starts at (4, 4) at rest, with a trailing opacity command, so index 1 means the
  // first command is done.
  const Case cases[] = {
      {Cmd(53, {7}), 5, 4, 1},      // toward map event 7
      {Cmd(53, {-2}), 5, 5, 1},     // toward the player, diagonally
      {Cmd(53, {99}), 4, 4, 1},     // no such event: skipped at once
      {Cmd(53, {-1}), 4, 4, 1},     // -1 names no character
      {Cmd(54, {2, 2}), 4, 4, 1},   // standing on the tile: skipped
      {Cmd(54, {2, 0}), 4, 3, 1},   // toward tile (2, 0)
      {Cmd(59, {4, 2}), 5, 4, 1},   // no path planned: one plain step, then done
      {Cmd(161, {2, 2}), 4, 4, 1},  // already at the goal: done
  };
  // Keeps the player at (18, 18) so that steps toward it (-2) run diagonally.
  GamePlayer.x = GamePlayer.y = 18;
  for (const Case& t : cases) {
    Game_Character c;
    c.id = 1;
    c.x = c.y = 4;
    Rest(c);
    c.ForceMoveRoute(Route({t.command, Cmd(45, {9})}));
    EXPECT_EQ(c.x, t.x) << int(t.command.code);
    EXPECT_EQ(c.y, t.y) << int(t.command.code);
    EXPECT_EQ(c.routeIndex, t.index) << int(t.command.code);
  }
  // A blocked step toward a target is retried, as any blocked step.
  AddEvent(8, 5, 4);
  Game_Character c;
  c.id = 1;
  c.x = c.y = 4;
  Rest(c);
  // Event 8 stands in the way at (5, 4). The index stays 0, as with any blocked step.
  c.ForceMoveRoute(Route({Cmd(53, {8})}));
  EXPECT_EQ(c.x, 4);
  EXPECT_EQ(c.routeIndex, 0);
  EXPECT_EQ(c.direction, 6) << "turned toward it";
}

TEST_F(CharacterTest, SelfVariableOnThePlayerIsReportedAndReadsZero) {
  ReportWatch watch;
  // The argument addresses a self variable, which the player does not have. Setting the altitude
  // from it reports an error and reads 0.
  GamePlayer.ForceMoveRoute(Route({Cmd(58, {1100003})}));
  EXPECT_TRUE(watch.Reported()) << watch.Text();
  EXPECT_EQ(GamePlayer.altitude, 0);
}

TEST_F(CharacterTest, FrameUpdateGlidesAnimatesAndShakes) {
  Game_Character c;
  c.id = 1;
  c.x = 6;
  c.y = 6;
  Rest(c);
  // At the default speed, the 64-unit glide between grid positions finishes in 8 frames, 8 units a
  // frame.
  c.MoveRight(true);
  int frames = 0;
  while (c.UpdateMovingFlag() && frames < 100) {
    c.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 8);

  Game_Character d;
  d.id = 2;
  d.x = d.y = 6;
  Rest(d);
  // The drawn position lags the grid position on both axes by one cell.
  d.x = 7;
  d.y = 7;
  d.Update();
  EXPECT_EQ(d.realY, 6 * 64 + 1) << "catch-up 0 gives 1 per frame while both axes move";
  EXPECT_EQ(d.realX, 6 * 64 + 1);
  d.y = 6;
  // Only the vertical lag remains, 1 unit, so it closes in a single frame.
  d.realX = 7 * 64;
  d.Update();
  EXPECT_EQ(d.realY, 6 * 64) << "the straight axis at full speed";

  Game_Character s;
  s.stepAnimation = true;
  s.walkAnimation = false;
  s.animSpeed = 1;  // interval 6: a pattern every 8 frames at 0.75
  int changes = 0, last = s.pattern;
  for (int i = 0; i < 27; ++i) {  // the timer passes 6 every ninth frame
    s.Update();
    if (s.pattern != last) ++changes, last = s.pattern;
  }
  EXPECT_EQ(changes, 3);

  Game_Character k;
  // With a very large count, ten updates leave shakeCount at 100000 or above.
  k.shakeCount = 100001;
  k.shakePeriod = 1;
  k.shakeAmplitudeX = 4;
  for (int i = 0; i < 10; ++i) {
    k.Update();
    EXPECT_GE(k.shakeCount, 100000);
  }
}

TEST_F(CharacterTest, PixelPushes) {
  Game_Character c;
  c.id = 1;
  c.x = c.y = 6;
  Rest(c);
  // 20 pixels is 80 units. The character lands on x = 7 with pendingStepX 4, and realX is 7 * 64 +
  // 4 * 4 = 464 = 6 * 64 + 80.
  c.MoveByPixels(20, 0);
  EXPECT_EQ(c.x, 7);
  EXPECT_EQ(c.pendingStepX, 4);
  EXPECT_EQ(c.realX, 6 * 64 + 80);

  SetTile(4, 3, kBaseChip + 1);
  GameMap.chipAttributes[kBaseChip + 1] = kChipWall;
  // The push runs into the wall, so pendingStepX returns to 0 and the character stands exactly on
  // 7 * 64.
  c.MoveByPixels(4, 0);
  EXPECT_EQ(c.pendingStepX, 0) << "a push into a wall snaps back";
  EXPECT_EQ(c.realX, 7 * 64);

  GameMap.loopHorizontal = true;
  Game_Character far;
  far.id = 2;
  far.y = 2;
  far.MoveByPixels(2000000000, 0);  // at most one map length per call
  EXPECT_GE(far.x, 0);
  EXPECT_LE(far.x, 20);
}

TEST_F(CharacterTest, AnimationIntervalsFollowThePatternCount) {
  // The interval depends on the walk-pattern setting. Setting it back to 3 restores the first
  // value, so nothing is cached from the five-pattern setting.
  EXPECT_EQ(AnimationInterval(4), 24);
  EXPECT_EQ(AnimationInterval(99), 84);
  SetByte(kSettingWalkPatterns, 5);
  EXPECT_EQ(AnimationInterval(4), 12);
  EXPECT_EQ(AnimationInterval(5), 40);
  EXPECT_EQ(AnimationInterval(6), 63);
  SetByte(kSettingWalkPatterns, 3);
  EXPECT_EQ(AnimationInterval(4), 24) << "no change left behind";
}

}  // namespace

namespace {

class CharacterSaveTest : public CharacterTest {
 protected:
  // Two passes: the count-only pass measures the record in SaveBuffer.position, then the same
  // write fills a vector of exactly that size.
  std::vector<uint8_t> Write(const Game_Player& p) {
    SaveBuffer = SaveBufferState();
    SaveBuffer.countOnly = true;
    p.WriteState();
    std::vector<uint8_t> bytes(SaveBuffer.position);
    SaveBuffer = SaveBufferState();
    SaveBuffer.data = bytes.data();
    SaveBuffer.size = bytes.size();
    p.WriteState();
    return bytes;
  }
  // Format 152 with UTF-8 text by default. A read counts as failed if ReadState fails or the
  // buffer overran.
  bool Read(std::vector<uint8_t>& bytes, Game_Player& p, int format = 152) {
    SaveBuffer = SaveBufferState();
    SaveBuffer.data = bytes.data();
    SaveBuffer.size = bytes.size();
    SaveFormatVersion = format;
    SaveTextIsUtf8 = 1;
    const bool ok = p.ReadState();
    return ok && !SaveBuffer.overrun;
  }
};

// A character record laid out by hand, field by field, up to the given format.
class RecordBytes {
 public:
  // Put copies the value's bytes in host order, so each field takes exactly its size.
  RecordBytes& I32(int32_t v) { return Put(&v, 4); }
  RecordBytes& I16(int16_t v) { return Put(&v, 2); }
  RecordBytes& U8(uint8_t v) { return Put(&v, 1); }
  // A text is stored as an int16 length that counts the terminating zero, then the bytes, then the
  // zero. An empty text takes 3 bytes.
  RecordBytes& Text(const std::string& t) {
    I16(static_cast<int16_t>(t.size() + 1));
    Put(t.data(), t.size());
    return U8(0);
  }
  // Items 1 to 21 (format 120): position, graphic, flags, two empty routes, speeds,
  // route variables, animation flags, flash, step length 2.
  RecordBytes& Through120(const std::string& graphic) {
    I32(5).I32(6).I32(8).I32(3).U8(0).I32(-1).Text(graphic);
    I16(200).I16(1).I16(4).I16(0).U8(0).U8(1);
    for (int route = 0; route < 2; ++route) {
      for (int i = 0; i < 6; ++i) U8(0);
      I32(0);
    }
    for (int16_t v : {1, 4, 3, 3, 0, 0}) I16(v);
    U8(1).U8(0).U8(0);
    I32(2).I32(11).I32(12);
    U8(0).U8(1);
    I32(0xFF0000).I32(30).I32(2).I32(1);
    return I32(2);
  }
  // Items 22 to 28 (format 140): effect, three layer texts without numbers (147: with).
  RecordBytes& Through140(bool numbered) {
    I32(4).I32(60).I32(20);
    I16(3);
    int layer = 1;
    for (const char* t : {"a.png", "", "c.png"}) {
      if (numbered) I32(layer++);
      Text(t);
    }
    I32(9).U8(1).I32(3).I32(0);
    I32(1);
    return I16(2).I16(8);
  }
  std::vector<uint8_t> bytes;

 private:
  RecordBytes& Put(const void* p, size_t n) {
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    return *this;
  }
};

// Success also requires the read to consume every byte. A record with bytes left over fails, which
// the lower-format cases below rely on.
bool ReadCharacter(std::vector<uint8_t>& bytes, Game_Character& c, int format, bool utf8 = true) {
  SaveBuffer = SaveBufferState();
  SaveBuffer.data = bytes.data();
  SaveBuffer.size = bytes.size();
  SaveFormatVersion = format;
  SaveTextIsUtf8 = utf8 ? 1 : 0;
  const bool ok = c.ReadState() && !SaveBuffer.overrun;
  return ok && SaveBuffer.position == bytes.size();
}

TEST_F(CharacterSaveTest, Format120GivesTheStepLengthButNoEffect) {
  RecordBytes r;
  r.Through120("hero.png");
  Game_Character c;
  ASSERT_TRUE(ReadCharacter(r.bytes, c, 120));
  EXPECT_EQ(c.x, 6);
  EXPECT_EQ(c.realX, 6 * 64);
  EXPECT_EQ(c.graphicName, "hero.png");
  EXPECT_EQ(c.opacity, 200);
  EXPECT_EQ(c.direction, 4);
  EXPECT_TRUE(c.through);
  EXPECT_EQ(c.moveSpeed, 4);
  EXPECT_TRUE(c.directionFix);
  EXPECT_EQ(c.routeVariables, (std::vector<int32_t>{11, 12}));
  EXPECT_TRUE(c.stepAnimation);
  EXPECT_EQ(c.flashPeriod, 30);
  EXPECT_EQ(c.stepLength, 2);
  // Fields that format 120 does not store must keep their values from construction.
  const Game_Character fresh;
  EXPECT_EQ(c.effectTarget, fresh.effectTarget);
  EXPECT_EQ(c.effectFrames, fresh.effectFrames);
  EXPECT_EQ(c.stopPattern, fresh.stopPattern);
  EXPECT_EQ(c.pageDirection, fresh.pageDirection);
  // One format lower the step length is not in the record: its four bytes are left over.
  Game_Character older;
  EXPECT_FALSE(ReadCharacter(r.bytes, older, 119));
  EXPECT_EQ(older.stepLength, 1);
}

TEST_F(CharacterSaveTest, Format140NumbersItsLayersAndSetsEveryOne) {
  RecordBytes r;
  r.Through120("hero.png").Through140(false);
  Game_Character c;
  ASSERT_TRUE(ReadCharacter(r.bytes, c, 140));
  EXPECT_EQ(c.effectFrames, 60);
  EXPECT_EQ(c.effectFramesLeft, 20);
  EXPECT_EQ(c.layerGraphics.at(1), "a.png");
  ASSERT_TRUE(c.layerGraphics.count(2)) << "an empty text is an empty layer";
  EXPECT_EQ(c.layerGraphics.at(2), "");
  EXPECT_EQ(c.layerGraphics.at(3), "c.png");
  EXPECT_EQ(c.effectValue, 9);
  EXPECT_TRUE(c.spriteReady);
  EXPECT_EQ(c.pendingStepX, 3);
  // pendingStepX 3 puts realX 3 * 4 = 12 units past 6 * 64.
  EXPECT_EQ(c.realX, 6 * 64 + 12);
  EXPECT_EQ(c.animateAlways, 1);
  EXPECT_EQ(c.stopPattern, 2);
  EXPECT_EQ(c.pageDirection, 8);
}

TEST_F(CharacterSaveTest, Format147NumbersItsLayersAndLinksPictures) {
  RecordBytes r;
  r.Through120("hero.png").Through140(true);
  r.I32(4);
  // Four link sets follow the count; only set 2 holds a link, picture 17 bound to 5.
  for (int set = 0; set < 4; ++set) {
    r.I32(set == 2 ? 1 : 0);
    if (set == 2) r.I32(17).I32(5);
  }
  Game_Character c;
  ASSERT_TRUE(ReadCharacter(r.bytes, c, 147));
  EXPECT_EQ(c.layerGraphics.at(1), "a.png");
  EXPECT_FALSE(c.layerGraphics.count(2)) << "from 147 an empty text leaves its layer unset";
  EXPECT_EQ(c.layerGraphics.at(3), "c.png");
  EXPECT_EQ(c.pictureLinks[2].at(17), 5);
  EXPECT_EQ(c.directionBeforeEvent, 0);
  // Read as 146, the link sets are not in the record, nor the layer numbers.
  Game_Character wrong;
  EXPECT_FALSE(ReadCharacter(r.bytes, wrong, 146));
}

TEST_F(CharacterSaveTest, AGraphicNameInTheCodePageOfOldSavesIsReadAsUtf8) {
  const std::string name = "CharaChip/勇者.png";
  // The name is stored in the data locale's code page, and the assertion makes sure the stored
  // bytes really differ from UTF-8.
  const std::string stored = Utf8ToCodePage(name.c_str(), DataLocaleName());
  ASSERT_NE(stored, name);
  RecordBytes r;
  r.Through120(stored);
  Game_Character c;
  // Read with UTF-8 off, the name must come back converted, on both the character and its layer 0.
  ASSERT_TRUE(ReadCharacter(r.bytes, c, 120, false));
  EXPECT_EQ(c.graphicName, name);
  EXPECT_EQ(c.layerGraphics.at(0), name);
}

// A character's move route in its save record: the options in their stored order, the
// command count, then each command's code, arguments and text (cut to 254 bytes, ending at
// its first zero). Written and read back, the route is the same.
TEST_F(CharacterSaveTest, MoveRoutesKeepTheirLayout) {
  // 16 bytes of positions, 1 flag, a 4-byte value, 3 bytes for the empty graphic text, 8 bytes of
  // shorts and 2 flags make 34.
  constexpr size_t kRouteAt = 34;  // after position, graphic and flags of an unnamed character
  struct Case {
    const char* what;
    MoveRoute route;
    std::vector<uint8_t> stored;
    MoveRoute back;
  };
  MoveRoute options;
  // Stored order, as the expected bytes below show: options 1 to 3, then option 0, then options 4
  // and 5, followed by a zero command count.
  options.options = {0, 3, 3, 3, 4, 2};
  // Routes of one command each, options all 0.
  auto one = [](MoveCommand c, const std::string& text) {
    MoveRoute r;
    c.text = text;
    r.commands = {c};
    return r;
  };
  const MoveRoute command = one(Cmd(7, {5, -1}), "ab");
  const MoveRoute longText = one(Cmd(9), std::string(300, 'x'));
  const MoveRoute longBack = one(Cmd(9), std::string(254, 'x'));
  const MoveRoute zeroText = one(Cmd(1), std::string("a\0b", 3));
  const MoveRoute zeroBack = one(Cmd(1), "a");
  // Six zero options, a count of 1, code 9, no arguments, then a one-byte length of 255 covering
  // 254 kept bytes and the zero.
  std::vector<uint8_t> longStored = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 255};
  longStored.insert(longStored.end(), 254, 'x');
  longStored.push_back(0);
  const Case cases[] = {
      {"options", options, {3, 3, 3, 0, 4, 2, 0, 0, 0, 0}, options},
      {"arguments and text", command,
       {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 2, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 'a', 'b', 0}, command},
      {"text past 254 bytes", longText, longStored, longBack},
      {"text with a zero", zeroText, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 'a', 0}, zeroBack},
  };
  for (const Case& c : cases) {
    Game_Player p;
    p.moveRoute = c.route;
    std::vector<uint8_t> bytes = Write(p);
    ASSERT_GE(bytes.size(), kRouteAt + c.stored.size()) << c.what;
    // The route bytes are compared at their fixed offset, then the whole record is read back into
    // a second player.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + kRouteAt, bytes.begin() + static_cast<long>(kRouteAt + c.stored.size())),
              c.stored)
        << c.what;
    Game_Player r;
    ASSERT_TRUE(Read(bytes, r)) << c.what;
    EXPECT_EQ(r.moveRoute, c.back) << c.what;
  }

  // Damaged counts: more commands than the bytes hold, more than a route may have, negative.
  for (int32_t count : {2, 65537, -1}) {
    RecordBytes r;
    r.I32(5).I32(6).I32(8).I32(3).U8(0).I32(-1).Text("");
    r.I16(200).I16(1).I16(4).I16(0).U8(0).U8(1);
    for (int i = 0; i < 6; ++i) r.U8(0);
    r.I32(count);
    for (int i = 0; i < 65537; ++i) r.U8(1).U8(0).U8(1).U8(0);
    Game_Character c;
    std::vector<uint8_t> bytes = std::move(r.bytes);
    if (count == 2) bytes.resize(kRouteAt + 10 + 4);  // one command's bytes
    EXPECT_FALSE(ReadCharacter(bytes, c, 152)) << count;
    EXPECT_TRUE(SaveBuffer.overrun) << count;
    EXPECT_LE(c.moveRoute.commands.size(), 2u) << count;
  }
}

TEST_F(CharacterSaveTest, RoundTripAndDamagedBuffers) {
  GameDataVersion = 340;
  Game_Player p;
  p.id = -2;
  p.x = 7;
  p.y = 9;
  p.pendingStepX = 3;
  p.SetGraphic("hero.png");
  p.SetGraphicByName(2, "hat.png");
  p.routeVariables = {1, 2, 3};
  p.moveRoute = Route({Cmd(2), Cmd(45, {9})}, 1);
  p.flashPeriod = 4;
  p.effectValue = 6;
  p.BindPicture(5, 1, 9);
  p.directionBeforeEvent = 4;
  p.pageFlags = {17};
  p.party[3].x = 44;
  p.partyLockstep = true;
  p.stepHistory = {2, 4, 6};
  p.pixelHistoryX = {1, 2};
  p.pixelHistoryY = {3, 4};
  std::vector<uint8_t> bytes = Write(p);

  Game_Player r;
  ASSERT_TRUE(Read(bytes, r));
  EXPECT_EQ(r.x, 7);
  // pendingStepX 3 restores realX 12 units past 7 * 64.
  EXPECT_EQ(r.realX, 7 * 64 + 12);
  EXPECT_EQ(r.layerGraphics, p.layerGraphics);
  EXPECT_EQ(r.routeVariables, p.routeVariables);
  EXPECT_EQ(r.moveRoute, p.moveRoute);
  EXPECT_EQ(r.flashPeriod, 4);
  EXPECT_EQ(r.effectValue, 6);
  EXPECT_EQ(r.pictureLinks, p.pictureLinks);
  EXPECT_EQ(r.directionBeforeEvent, 4);
  EXPECT_EQ(r.pageFlags, p.pageFlags);
  // The party always reads back as five members, and the changed member 3 keeps its x.
  EXPECT_EQ(r.party.size(), 5u);
  EXPECT_EQ(r.party[3].x, 44);
  EXPECT_TRUE(r.partyLockstep);
  EXPECT_EQ(r.stepHistory, p.stepHistory);
  EXPECT_EQ(r.pixelHistoryY, p.pixelHistoryY);


  // Cutting the record after 3 bytes, at half, or one byte short must fail.
  for (size_t cut : {size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
    std::vector<uint8_t> shortBytes(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    Game_Player t;
    EXPECT_FALSE(Read(shortBytes, t)) << cut;
  }
  // A party count of a million is refused before anything is read into the party.
  std::vector<uint8_t> oversized = bytes;
  // Counting only the character part of the player gives the offset where the test expects the
  // party count, which is then overwritten with a million.
  SaveBuffer = SaveBufferState();
  SaveBuffer.countOnly = true;
  static_cast<const Game_Character&>(p).WriteState();
  const size_t at = SaveBuffer.position;
  const int32_t huge = 1000000;
  std::memcpy(oversized.data() + at, &huge, 4);
  Game_Player v;
  EXPECT_FALSE(Read(oversized, v));
  // The failed read leaves the party at its five members.
  EXPECT_EQ(v.party.size(), 5u);
}

}  // namespace
