// The hidden codes that measure and cut texts, and those that look up files, names,
// pictures, tiles, graphics, the title and field kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/common_events.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/event_runner.h"
#include "map/game_map.h"
#include "map/runtime_events.h"
#include "picture/picture_list.h"
#include "platform/dx_sound.h"
#include "support/event_world.h"

namespace {

// Fixture on the EventWorldTest world: Eval runs a text through the root interpreter's
// EvaluateSpecialStringCode, and WriteFile puts files under GameFolder for the file codes to find.
class HiddenCodeFamiliesTest : public EventWorldTest {
 protected:
  static std::filesystem::path Folder() { return std::filesystem::path(GameFolder); }
  // The evaluator rewrites its argument in place, so the text is taken by value and the caller's
  // string is left as it was.
  std::string Eval(std::string text) { return RootInterpreter().EvaluateSpecialStringCode(text); }
  // Creates any missing folders on the way and writes the bytes unchanged in binary mode. It then
  // clears the folder listing cache, so the existence and sound codes see the folder as it is
  // after the write.
  void WriteFile(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = Folder() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    ClearFolderListingCache();
  }
};

// One table row: the text given to the evaluator and the exact string it must turn into.
struct Case {
  const char* text;
  const char* result;
};

// A narrow character counts 1 and 漢 or 字 counts 2, so 漢字 counts 4, and the line feed in A\nB adds
// nothing. CUT_STRING_WIDTH_COUNT=3 on a漢字 keeps a and 漢 (1 + 2 = 3), 0 keeps nothing and -1 keeps
// all. CUT_STRING_2_5 cuts by width, so abcdefg gives cde. CUT_LINE_STRING counts lines from 0 and
// includes both ends, so 0_1 gives a and b. In CUT_STRING_1_>abc>> the code closes at the final
// >>, leaving nothing after it to cut.
TEST_F(HiddenCodeFamiliesTest, MeasuringAndCutting) {
  const Case cases[] = {
      {"<<GET_STRING_WIDTH_COUNT>>AB", "2"},
      {"<<GET_STRING_WIDTH_COUNT>>漢字", "4"},
      {"<<GET_STRING_WIDTH_COUNT>>A\nB", "2"},
      {"<<GET_STRING_WIDTH_COUNT>>a\\b", "3"},  // a backslash counts as one narrow character
      {"<<CUT_STRING_WIDTH_COUNT=3>>a漢字", "a漢"},
      {"<<CUT_STRING_WIDTH_COUNT=0>>a漢字", ""},
      {"<<CUT_STRING_WIDTH_COUNT=-1>>a漢字", "a漢字"},
      {"<<CUT_STRING_2_5>>abcdefg", "cde"},
      {"<<CUT_STRING_0_2>>a漢b", "a漢"},     // an end inside a character completes it
      {"<<CUT_STRING_2_5>>a漢b", "b"},       // a start inside one moves past it
      {"<<CUT_STRING_25>>abc", "<<Error>> Missing \"_\""},
      {"<<CUT_STRING_1_>abc>>", ""},
      {"<<CUT_LINE_STRING_1_1>>a\nb\nc", "b"},
      {"<<CUT_LINE_STRING_5_6>>a\nb\nc", ""},
      {"<<CUT_LINE_STRING_0_1>>a\nb\nc", "a\nb"},
      {"<<AUTO_RETURN_STRING_WIDTH_COUNT=3", "<<Error>> Missing \">>\""},
  };
  // Streaming c.text into the failure message names the row that failed.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.result) << c.text;
}

// With a count of 4 the first line feed sits at index 4, after abcd. Stripping the line feeds must
// give back the ten letters, so wrapping only inserts feeds and drops or alters no character.
TEST_F(HiddenCodeFamiliesTest, WrappingByCountPutsALineFeedBeforeEachPassingCharacter) {
  const std::string wrapped = Eval("<<AUTO_RETURN_STRING_WIDTH_COUNT=4>>abcdefghij");
  EXPECT_EQ(wrapped.find('\n'), 4u) << wrapped;
  std::string plain;
  for (char c : wrapped)
    if (c != '\n') plain += c;
  EXPECT_EQ(plain, "abcdefghij");
  // Ten characters at four per line need at least two breaks (abcd, efgh, ij); this is a lower
  // bound only.
  EXPECT_GE(std::count(wrapped.begin(), wrapped.end(), '\n'), 2);
  // A count wider than the text inserts no line feed.
  EXPECT_EQ(Eval("<<AUTO_RETURN_STRING_WIDTH_COUNT=40>>abc"), "abc");
}

TEST_F(HiddenCodeFamiliesTest, FilesAndFoldersStayInsideTheGameFolder) {
  WriteFile("Data/BGM/song.txt", "x");
  // A plain file named 0 at the top of the folder, so GET_DIRECTORY_EXIST>>0 finds something and
  // must still answer 0 because it is not a folder.
  WriteFile("0", "not a folder");
  // A real file beside the game folder, so the 0 for ../outside.txt comes from the path leaving
  // the folder and not from a missing file.
  std::ofstream(Folder().parent_path() / "outside.txt") << "x";
  const Case cases[] = {
      {"<<GET_FILE_EXIST>>Data/BGM/song.txt", "1"},
      {"<<GET_FILE_EXIST>>Data\\BGM\\SONG.TXT", "1"},  // segments matched without regard to case
      {"<<GET_FILE_EXIST>>Data/BGM/none.txt", "0"},
      {"<<GET_FILE_EXIST>>Data/*", "1"},
      {"<<GET_FILE_EXIST>>Data/BGM/*.ogg", "0"},
      {"<<GET_FILE_EXIST>>../outside.txt", "0"},
      {"<<GET_FILE_EXIST>>/etc/passwd", "0"},
      {"<<GET_FILE_EXIST>>C:\\x", "0"},
      {"<<GET_DIRECTORY_EXIST>>Data/BGM", "1"},
      {"<<GET_DIRECTORY_EXIST>>Data/BGM/", "1"},
      {"<<GET_DIRECTORY_EXIST>>0", "0"},
      {"<<GET_DIRECTORY_EXIST>>../", "0"},
      {"<<GET_SOUNDTIME>>Data/BGM/song.txt", "-1"},
      {"<<GET_SOUNDTIME>>../outside.txt", "-1"},
      {"<<GET_SOUNDTIME>>/dev/zero", "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.result) << c.text;
  // Removed by hand, since it was written outside the game folder.
  std::filesystem::remove(Folder().parent_path() / "outside.txt");
}

// A mono 16-bit WAV of the given milliseconds at 8000 Hz.
std::string Wav(int ms) {
  // There are 8 samples per millisecond at 8000 Hz and 2 bytes per sample, so 250 ms gives 2000
  // samples and 4000 data bytes.
  const uint32_t samples = 8 * static_cast<uint32_t>(ms), data = samples * 2;
  std::string w = "RIFF";
  // Both writers put the low byte first, as RIFF requires.
  auto u32 = [&w](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&w](uint16_t v) { w += static_cast<char>(v); w += static_cast<char>(v >> 8); };
  // The RIFF size counts what follows it: 4 bytes of WAVE, the 24-byte fmt chunk (8 of header, 16
  // of body) and the 8-byte data header, hence 36 plus the samples.
  u32(36 + data);
  w += "WAVEfmt ";
  // fmt body: PCM (1), one channel, 8000 samples per second, 16000 bytes per second (8000 × 2), 2
  // bytes per frame, 16 bits per sample.
  u32(16); u16(1); u16(1); u32(8000); u32(16000); u16(2); u16(16);
  w += "data";
  u32(data);
  // The samples are silent; only their count sets the length.
  w.append(data, '\0');
  return w;
}

TEST_F(HiddenCodeFamiliesTest, SoundLengthIsMeasuredAndReleased) {
  // The null driver lets the loopback device open without sound hardware.
  setenv("ALSOFT_DRIVERS", "null", 1);
  ASSERT_EQ(DxOpenLoopbackSoundDevice(44100), 0);
  // A baseline for the end: measuring must leave the live sound count where it started.
  const int liveBefore = DxLiveSoundCount();
  WriteFile("Data/SE/beep.wav", Wav(250));
  WriteFile("Data/BGM/song.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14));
  EXPECT_EQ(Eval("<<GET_SOUNDTIME>>Data/SE/beep.wav"), "250");
  EXPECT_EQ(Eval("<<GET_SOUNDTIME>>Data\\SE\\beep.wav"), "250");
  // The MIDI file is answered with -1, as the missing file is.
  EXPECT_EQ(Eval("<<GET_SOUNDTIME>>Data/BGM/song.mid"), "-1");
  EXPECT_EQ(Eval("<<GET_SOUNDTIME>>Data/SE/none.wav"), "-1");
  EXPECT_EQ(DxLiveSoundCount(), liveBefore);  // measured sounds are released
  // Closed here so the device opened at the start does not outlive the test.
  DxCloseSoundDevice();
}

// Event 3 has a name and graphics on layers 0 and 2, and event 7 has only a chip number.
// GET_MAPEV_FILENAME joins layer graphics with line feeds, and WITH_LAYER prefixes each with its
// layer and a colon. A chip event comes back as <TILE> plus 32, so graphicNumber 5 gives <TILE>37,
// the reverse of MAKE_EVENT turning <TILE>40 into chip 8.
TEST_F(HiddenCodeFamiliesTest, NamesPicturesTilesGraphicsAndTitle) {
  Game_Event& e = AddEvent(3, testsupport::Commands().List());
  e.data.name = "guard";
  e.layerGraphics = {{0, "a.png"}, {2, "c.png"}};
  Game_Event& tile = AddEvent(7, testsupport::Commands().List());
  tile.graphicNumber = 5;
  // The name was set after AddEvent, so the indexes are rebuilt for the lookup by name to find
  // guard.
  GameMap.RebuildEventIndexes();
  GameCommonEvents.events[2].name = "menu";
  // Both the common event's name and its index entry are set, one for each direction of lookup.
  CommonEventNameIndex["menu"] = 2;
  // Slot 31 answers last.png, while 32 and -1 answer <<NotFound>>.
  GameMap.tileset.imageNames[31] = "last.png";
  // Static because GameBasicSettings keeps pointers to them, which must stay valid after this test
  // returns.
  static std::string title = "Quest", plus = "Ver 1";
  GameBasicSettings.GameTitle = &title;
  GameBasicSettings.TitlePlus = &plus;
  // Picture 10 shows a file and picture 20 a text; for a text picture the file-name code answers
  // its source text.
  GamePictures.pictures.resize(2);
  GamePictures.pictures[0].id = 10;
  GamePictures.pictures[0].sourceName = "Data/Picture/p.png";
  GamePictures.pictures[1].id = 20;
  GamePictures.pictures[1].isText = true;
  GamePictures.pictures[1].text.SourceText = "hello";
  // Rebuilt after the IDs are set, so lookups by picture ID find 10 and 20 and miss 15.
  GamePictures.RebuildIndex();
  const Case cases[] = {
      {"<<GET_MAPEVENT_ID_FROM_NAME>>guard", "3"},
      {"<<GET_MAPEVENT_ID_FROM_NAME>>nobody", "-1"},
      {"<<GET_MAPEVENT_NAME_FROM_ID>>3", "guard"},
      {"<<GET_MAPEVENT_NAME_FROM_ID>>4", "<<NotFound>>"},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>menu", "2"},
      {"<<GET_COMMONEVENT_NAME_FROM_ID>>2", "menu"},
      {"<<GET_COMMONEVENT_NAME_FROM_ID>>-1", "<<NotFound>>"},
      {"<<GET_COMMONEVENT_NAME_FROM_ID>>8", "<<NotFound>>"},
      {"<<GET_FILENAME_FROM_PICTURE>>10", "Data/Picture/p.png"},
      {"<<GET_FILENAME_FROM_PICTURE>>20", "hello"},
      {"<<GET_FILENAME_FROM_PICTURE>>15", "<<NotFound>>"},
      {"<<GET_TILE_FILENAME>>31", "last.png"},
      {"<<GET_TILE_FILENAME>>32", "<<NotFound>>"},
      {"<<GET_TILE_FILENAME>>-1", "<<NotFound>>"},
      {"<<GET_MAPEV_FILENAME>>3", "a.png\nc.png"},
      {"<<GET_MAPEV_FILENAME>>7", "<TILE>37"},
      {"<<GET_MAPEV_FILENAME>>-1", "<<NotFound>>"},
      {"<<GET_MAPEV_FILENAME>>-8", ""},
      {"<<GET_MAPEV_FILENAME>>99", "<<NotFound>>"},
      {"<<GET_MAPEV_FILENAME_WITH_LAYER>>3", "0:a.png\n2:c.png"},
      {"<<GET_TITLE>>", "Quest"},
      {"<<GET_TITLE_PLUS>>ignored", "Ver 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.result) << c.text;
}

// A UDB type count of 2 makes 1 the highest type, and two field codes make 1 the highest item, so
// 2 and negative values overflow with max=1. Field code 1000 answers 1 and 2000 answers 0. Every
// error row but the one missing /ITEM= carries a -1 in front.
TEST_F(HiddenCodeFamiliesTest, FieldKinds) {
  UserDatabase.SetTypeCount(2);
  UserDatabase.types[1].fieldCodes = {1000, 2000};
  UserDatabase.typeInfos.resize(2);
  const Case cases[] = {
      {"<<GET_ISNUMBER_U/TYPE=1/ITEM=0>>", "1"},
      {"<<GET_ISNUMBER_U/TYPE=1/ITEM=1>>", "0"},
      {"<<GET_ISNUMBER_X/TYPE=1/ITEM=1>>", "-1 <<Error>> Not DB type (CDB / SDB / UDB)"},
      {"<<GET_ISNUMBER_U/ITEM=1>>", "-1 <<Error>> Not found \"/TYPE=\""},
      {"<<GET_ISNUMBER_U/TYPE=2/ITEM=1>>", "-1 <<Error>> Type Overflow: max=1"},
      {"<<GET_ISNUMBER_U/TYPE=-1/ITEM=1>>", "-1 <<Error>> Type Overflow: max=1"},
      {"<<GET_ISNUMBER_U/TYPE=1>>", "<<Error>> Not found \"/ITEM=\""},
      {"<<GET_ISNUMBER_U/TYPE=1/ITEM=2>>", "-1 <<Error>> Item Overflow: max=1"},
      {"<<GET_ISNUMBER_U/TYPE=1/ITEM=-3>>", "-1 <<Error>> Item Overflow: max=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.result) << c.text;
}

}  // namespace

namespace {

// Fixture with a 20 × 15 map and events 0, 1 and 3, so the first free ID is 2, then 4, 5 and on.
class RuntimeEventsTest : public HiddenCodeFamiliesTest {
 protected:
  void SetUp() override {
    HiddenCodeFamiliesTest::SetUp();
    GameMap.mapWidth = 20;
    GameMap.mapHeight = 15;
    for (int id : {0, 1, 3}) AddEvent(id, testsupport::Commands().List());
    // The stored event list starts empty, so mapData.events counts only events made at run time.
    GameMap.mapData.events.clear();
    GameMap.RebuildEventIndexes();
  }
  // Null when no event has that ID.
  const Game_Event* Event(int id) { return GameMap.FindEvent(id); }
};

// MAKE_EVENT answers the new ID. X=2 in tiles becomes x 4 in half tiles, while /HALF keeps X=1 as
// 1. A taken or negative ID, SHADE over 255, a <TILE> below 32 and a path out of the folder are
// refused. In the full row <TILE>40 becomes chip 8 (40 − 32), TR=2 becomes trigger 3, and
// EXTEND=7,9 fills the page's extra settings 1 and 2.
TEST_F(RuntimeEventsTest, MakingEvents) {
  EXPECT_EQ(Eval("<<MAKE_EVENT_X=2/Y=3>>"), "2");
  EXPECT_EQ(Eval("<<MAKE_EVENT_X=2/Y=3>>"), "4");
  ASSERT_NE(Event(2), nullptr);
  EXPECT_EQ(Event(2)->x, 4);  // tiles become half tiles
  EXPECT_EQ(Event(2)->eventSaveMode, 1);
  EXPECT_EQ(Eval("<<MAKE_EVENT_X=1/HALF/Y=5>>"), "5");
  EXPECT_EQ(Event(5)->x, 1);
  // 4294967328 is 2^32 + 32, so its chip number 2^32 would be 0 if cut to 32 bits; the check after
  // the table expects INT32_MAX.
  const Case cases[] = {
      {"<<MAKE_EVENT_X=1>>", "<<Error>> Missing \"/Y=\""},
      {"<<MAKE_EVENT_X=1/Y=1/ID=3>>", "<<Error>> Invalid ID"},
      {"<<MAKE_EVENT_X=1/Y=1/ID=-5>>", "<<Error>> Invalid ID"},
      {"<<MAKE_EVENT_X=1/Y=1/SHADE=256>>", "<<Error>> SHADE Limit 0-255"},
      {"<<MAKE_EVENT_X=1/Y=1>><TILE>31", "<<Error>>  <TILE> must be >= 32"},
      {"<<MAKE_EVENT_X=1/Y=1>>../../x.png", "<<Error>> Invalid File Path"},
      {"<<MAKE_EVENT_X=1/Y=1>>/etc/x.png", "<<Error>> Invalid File Path"},
      {"<<MAKE_EVENT_X=1/Y=1/ID=40/SHADE=0/1X1SIZE/TR=2/EXTEND=7,9>><TILE>40", "40"},
      {"<<MAKE_EVENT_X=1/Y=1/ID=2000000000>>", "2000000000"},
      {"<<MAKE_EVENT_X=1/Y=1/ID=41>><TILE>4294967328", "41"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.result) << c.text;
  const Game_Event* e = Event(40);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->graphicNumber, 8);
  EXPECT_EQ(e->pageFlags.at(0), 0);
  EXPECT_TRUE(e->tallCollision);
  EXPECT_EQ(e->trigger, 3);
  EXPECT_EQ(e->data.pages.at(0).extraSettings.at(1), 7);
  EXPECT_EQ(e->data.pages.at(0).extraSettings.at(2), 9);
  // A chip number past 32 bits stays past every chip image instead of wrapping to chip 0.
  EXPECT_EQ(Event(41)->graphicNumber, INT32_MAX);
}

// With mapEventId 3 the interpreter runs as event 3, so COPY=-1 copies it: name, layer graphic and
// copySourceId 3 go to the new event 2. A COPY of a missing ID still makes event 4, with
// copySourceId -999. Only events made by MAKE_EVENT can be deleted, and deleting the same ID twice
// answers <<NotFound>>.
TEST_F(RuntimeEventsTest, CopiesDeletesAndRenames) {
  Game_Event* guard = GameMap.FindEvent(3);
  guard->data.name = "guard";
  guard->layerGraphics = {{0, "g.png"}};
  GameMap.RebuildEventIndexes();
  RootInterpreter().mapEventId = 3;
  EXPECT_EQ(Eval("<<MAKE_EVENT_X=4/Y=4/COPY=-1>>"), "2");
  EXPECT_EQ(Event(2)->copySourceId, 3);
  EXPECT_EQ(Event(2)->data.name, "guard");
  EXPECT_EQ(Event(2)->changedLayers.count(0), 1u) << "the copy's sprite loads the graphic it took";
  EXPECT_EQ(Eval("<<MAKE_EVENT_X=4/Y=4/COPY=77>>"), "4");
  EXPECT_EQ(Event(4)->copySourceId, -999);
  EXPECT_EQ(Eval("<<SET_EVENT_NAME_ID=4>>rock"), "1 <<OK>>");
  // The rename reaches the name index at once, with no rebuild.
  EXPECT_EQ(Eval("<<GET_MAPEVENT_ID_FROM_NAME>>rock"), "4");
  EXPECT_EQ(Eval("<<SET_EVENT_NAME_ID=99>>x"), "<<NotFound>>");
  EXPECT_EQ(Eval("<<DELETE_EVENT_ID>>3"), "<<CanNotDelete>> Not <<MAKE_EVENT..>> Event");
  EXPECT_EQ(Eval("<<DELETE_EVENT_ID>>4"), "1 <<OK>>");
  EXPECT_EQ(Eval("<<DELETE_EVENT_ID>>4"), "<<NotFound>>");
  EXPECT_EQ(Event(2)->data.name, "guard");  // the others keep their place in the indexes
  EXPECT_EQ(Eval("<<GET_MAPEVENT_NAME_FROM_ID>>2"), "guard");
  // Deleting the last "guard" hands the name back to the first one, as a rebuild would.
  EXPECT_EQ(Eval("<<GET_MAPEVENT_ID_FROM_NAME>>guard"), "2");
  EXPECT_EQ(Eval("<<DELETE_EVENT_ID>>2"), "1 <<OK>>");
  EXPECT_EQ(Eval("<<GET_MAPEVENT_ID_FROM_NAME>>guard"), "3");
  // Snapshots of the indexes kept up by each make, rename and delete must equal those a full
  // rebuild gives.
  const auto byId = GameMap.eventIndexById;
  const auto byName = GameMap.eventIdByName;
  GameMap.RebuildEventIndexes();
  EXPECT_EQ(GameMap.eventIndexById, byId);
  EXPECT_EQ(GameMap.eventIdByName, byName);
}

// At 10000 events MAKE_EVENT refuses and adds nothing. Back at three events, 2000 rounds of make
// and delete each get ID 2 again, so the deleted ID is reused and neither list grows.
TEST_F(RuntimeEventsTest, TheLimitAndMakeDeleteLoopsStayFlat) {
  while (GameMap.events.size() < 10000) AddEvent(static_cast<int>(GameMap.events.size()) + 10, testsupport::Commands().List());
  GameMap.RebuildEventIndexes();
  EXPECT_EQ(Eval("<<MAKE_EVENT_X=1/Y=1>>"), "<<Error>> Events Limit 10000");
  EXPECT_EQ(GameMap.events.size(), 10000u);
  // Keeps the fixture's events 0, 1 and 3, which sit first.
  GameMap.events.resize(3);
  GameMap.RebuildEventIndexes();
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(Eval("<<MAKE_EVENT_X=1/Y=1>>"), "2");
    ASSERT_EQ(Eval("<<DELETE_EVENT_ID>>2"), "1 <<OK>>");
  }
  EXPECT_EQ(GameMap.events.size(), 3u);
  EXPECT_TRUE(GameMap.mapData.events.empty());
}

// Restoring a saved made event on a map already at 10000 events answers its ID 2 without the limit
// error, reusing event 2 rather than adding one.
TEST_F(RuntimeEventsTest, ARestoreOnAFullMapReusesTheSavedEvent) {
  ASSERT_EQ(Eval("<<MAKE_EVENT_X=4/Y=5/SHADE=12/1X1SIZE>>a.png"), "2");
  while (GameMap.events.size() < 10000) AddEvent(static_cast<int>(GameMap.events.size()) + 10, testsupport::Commands().List());
  GameMap.RebuildEventIndexes();
  Game_Event* e = GameMap.FindEvent(2);
  // The saved fields the restore spec is built from.
  e->savedPageByte0 = 12;
  e->savedTallCollision = 1;
  // Counted before, to show the restore appends no stored entry.
  const size_t stored = GameMap.mapData.events.size();
  EXPECT_EQ(CreateMapEventAtRunTime(SavedRuntimeEventSpec(*e)), "2");
  EXPECT_EQ(GameMap.events.size(), 10000u);
  EXPECT_EQ(GameMap.mapData.events.size(), stored);  // a restore appends no second entry
  // X=4 in tiles is x 8 in half tiles.
  EXPECT_EQ(GameMap.FindEvent(2)->x, 8);
  EXPECT_TRUE(GameMap.FindEvent(2)->tallCollision);
}

// A parallel map event makes 100 events, deletes 50 from the middle of the list (each
// deletion moves events around it, the running one too) and runs on to its last command.
TEST_F(RuntimeEventsTest, AParallelEventMakesAndDeletesEventsAndRunsToItsEnd) {
  // Registers the command families the list below uses.
  RegisterStringCommands();
  RegisterVariableCommands();
  // Each hidden code's answer goes to the string variable kResult; after the run it holds the last
  // deletion's answer.
  constexpr int32_t kResult = 3000001;
  constexpr int32_t kHiddenCode = 0x40200;
  testsupport::Commands c;
  // IDs 0, 1 and 3 are taken, so the 100 makes get 2 and then 4 through 102 (1 + 99 = 100).
  for (int i = 0; i < 100; ++i) c.Add({122, kResult, kHiddenCode, 0}, 0, {"<<MAKE_EVENT_X=1/Y=1>>"});
  // The made IDs are 2, 4, 5, ... 102; 30 to 79 sit in the middle of the list.
  for (int id = 30; id < 80; ++id) c.Add({122, kResult, kHiddenCode, 0}, 0, {"<<DELETE_EVENT_ID>>" + std::to_string(id)});
  // The last command sets variable 1 to 1; the frame loop stops on it, and the test reads it to
  // know the event reached its end.
  c.Add({121, testsupport::Var(1), 1});
  AddEvent(0, c.List(), 2);
  // Erases the fixture's event 0 at the front; the rotate then moves the new event 0 from the back
  // to the front.
  GameMap.events.erase(GameMap.events.begin());  // the fixture's event 0 gives way
  std::rotate(GameMap.events.begin(), GameMap.events.end() - 1, GameMap.events.end());
  GameMap.RebuildEventIndexes();
  LiveEventRunner().eventInterpreters[0].emplace_back().Reset(false);
  LiveEventRunner().eventInterpreters[0].front().isParallel = 1;
  // At most 200 frames. CommandsThisFrame is reset as a new frame would reset it, and the loop
  // ends early once variable 1 is set.
  for (int frame = 0; frame < 200 && GetVariable(testsupport::Var(1)) == 0; ++frame) {
    CommandsThisFrame = 0;
    LiveEventRunner().UpdateEvent(*GameMap.FindEvent(0));
  }
  EXPECT_EQ(GetVariable(testsupport::Var(1)), 1);
  EXPECT_EQ(GetStringVariable(kResult), "1 <<OK>>");
  // 3 fixture events + 100 made − 50 deleted = 53.
  EXPECT_EQ(GameMap.events.size(), 3u + 100u - 50u);
  // The 50 made events that remain keep their stored entries.
  EXPECT_EQ(GameMap.mapData.events.size(), 50u);
  for (int id = 30; id < 80; ++id) EXPECT_EQ(Event(id), nullptr) << id;
  // 29 and 80 border the deleted range; 2 and 102 are the first and last made.
  for (int id : {0, 1, 3, 2, 29, 80, 102}) EXPECT_NE(Event(id), nullptr) << id;
  // The running event still holds its whole command list after the events around it moved.
  EXPECT_EQ(Event(0)->commands->size(), c.List().size());
  // The indexes kept up by each deletion are those a rebuild gives.
  const auto byId = GameMap.eventIndexById;
  const auto byName = GameMap.eventIdByName;
  GameMap.RebuildEventIndexes();
  EXPECT_EQ(GameMap.eventIndexById, byId);
  EXPECT_EQ(GameMap.eventIdByName, byName);
}

}  // namespace
