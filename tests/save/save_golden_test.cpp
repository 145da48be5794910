// Saves kept as files beside the tests: a game that uses every saved part, in the newest
// layout, and a small game in the layout of every older format the reader takes. Each
// must read whole, save again byte for byte as committed, and, loaded into the live game,
// come back out of it as committed. A change to any part's reader or writer that moves
// one byte shows here.
//
// The files are made again with SAVE_GOLDEN_WRITE=1 in the environment; a change that
// means to move bytes says so by committing the files it made.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "display/screen.h"
#include "text/font_settings.h"
#include "display/screen_mask.h"
#include "gamedata/random.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/runtime_events.h"
#include "picture/picture_list.h"
#include "save/save_buffer_scope.h"
#include "save/save_file_format.h"
#include "save/save_snapshot.h"
#include "sound_input/input.h"
#include "save_fixture.h"
#include "sound_input/sound_manager.h"
#include "support/headless_kit.h"

using namespace savetest;

namespace {

// Passed to Random before each writing pass, so that anything the writer draws from it is the same
// in both passes and in every run.
constexpr uint32_t kWriteSeed = 4242;

// PLAYER_SOURCE_DIR points at the source tree, so regenerating writes straight into the committed
// folder.
std::filesystem::path GoldenFolder() { return std::filesystem::path(PLAYER_SOURCE_DIR) / "tests/save/golden"; }

bool Regenerating() {
  const char* v = std::getenv("SAVE_GOLDEN_WRITE");
  // Any non-empty value other than "0" turns regeneration on.
  return v && *v && std::string(v) != "0";
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The first differing offset, for the failure message.
size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  // When one vector is a prefix of the other, the answer is the shorter one's length.
  return n;
}

// Compares with the committed file, or writes it when regenerating.
void ExpectGolden(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path p = GoldenFolder() / name;
  // When regenerating, the bytes are written and nothing is compared. A missing or empty golden
  // fails through ASSERT, which ends only this helper.
  if (Regenerating()) {
    WriteFile(p, bytes);
    return;
  }
  const std::vector<uint8_t> golden = ReadFile(p);
  ASSERT_FALSE(golden.empty()) << name << " is missing";
  EXPECT_TRUE(bytes == golden) << name << ": " << bytes.size() << " bytes against " << golden.size()
                               << ", first difference at " << FirstDifference(bytes, golden);
}

// The image (marker, header, body, marker) of a snapshot, both passes.
std::vector<uint8_t> ImageOf(const SaveSnapshot& snapshot) {
  std::vector<uint8_t> image;
  SaveBufferScope scope;
  // The counting pass measures the image, the vector is sized to that length, and the second pass
  // writes into it. No overrun means the writing pass fitted the measured size.
  for (bool count : {true, false}) {
    Random(2, kWriteSeed);
    SaveBuffer.countOnly = count;
    SaveBuffer.position = 0;
    SaveBuffer.WriteUInt8(kSaveImageMarker);
    WriteSaveHeader("Demo");
    snapshot.Write();
    SaveBuffer.WriteUInt8(kSaveImageMarker);
    if (count) {
      image.assign(SaveBuffer.position, 0);
      SaveBuffer.Attach(image.data(), image.size());
    }
  }
  EXPECT_FALSE(SaveBuffer.overrun);
  return image;
}

// An image read into a snapshot as a load's check reads it: true when every byte was
// taken and the end marker stands where the body ends.
bool ReadImage(std::vector<uint8_t> image, SaveSnapshot& snapshot) {
  SaveBufferScope scope;
  SaveBuffer.Attach(image.data(), image.size());
  uint8_t marker = 0;
  std::string title;
  int16_t version = 0;
  if (!SaveBuffer.ReadUInt8(marker) || marker != kSaveImageMarker) return false;
  if (!ReadSaveHeader(title, version)) return false;
  snapshot.Read();
  if (SaveBuffer.overrun) {
    ADD_FAILURE() << "the body ends early, at " << SaveBuffer.position << " of " << SaveBuffer.size;
    return false;
  }
  if (!SaveBuffer.ReadUInt8(marker) || marker != kSaveImageMarker) {
    ADD_FAILURE() << "no end marker where the body ends, at " << SaveBuffer.position << " of " << SaveBuffer.size;
    return false;
  }
  // Any byte left after the end marker makes the read fail.
  return SaveBuffer.Remaining() == 0;
}

// ---- The test's own writer of the older layouts ------------------------------------------
// Today's writer writes the newest layout only; a save of an older format is written here,
// field by field as that format holds it, with values chosen so that each field shows.

class OldLayout {
 public:
  // Builds an image in one older format version, field by field. Has(since) is true from the
  // format at which a field was added, so every gate adds the field for that version and for all
  // later ones. Numbers are appended in host byte order, through Put.
  explicit OldLayout(int version) : v_(version) {}
  std::vector<uint8_t> bytes;

  bool Has(int since) const { return v_ >= since; }
  void U8(int x) { bytes.push_back(static_cast<uint8_t>(x)); }
  void I16(int x) { Put(static_cast<int16_t>(x)); }
  void I32(int32_t x) { Put(x); }
  void F32(float x) { Put(x); }
  // The length counts the terminating zero, so "Demo" takes 2 + 4 + 1 bytes, with the length 5.
  void S16(const std::string& t) {
    I16(static_cast<int>(t.size() + 1));
    bytes.insert(bytes.end(), t.begin(), t.end());
    U8(0);
  }
  void S32(const std::string& t) {
    I32(static_cast<int32_t>(t.size() + 1));
    bytes.insert(bytes.end(), t.begin(), t.end());
    U8(0);
  }

  // The part order is: marker, title, version, XY arrays (from 147), map, screen and sound,
  // variables, player, pictures, the given database bytes, the replay flag and the end marker.
  void Image(const std::vector<uint8_t>& database) {
    U8(kSaveImageMarker);
    S16("Demo");
    I16(v_);
    if (Has(147)) XYArrays();
    Map();
    ScreenSound();
    Variables();
    Player();
    Pictures();
    bytes.insert(bytes.end(), database.begin(), database.end());
    U8(0);  // no replay
    U8(kSaveImageMarker);
  }

 private:
  template <typename T>
  void Put(T x) {
    // Appends the sizeof x bytes of the value exactly as they lie in memory.
    const auto* p = reinterpret_cast<const uint8_t*>(&x);
    bytes.insert(bytes.end(), p, p + sizeof x);
  }

  void XYArrays() {
    // One array by number, 7, with two rows of three values (0, 1, 2 and 10, 11, 12), and one
    // array by name, "grid", with a single value, -9.
    I32(1);  // by number
    I32(7);
    I16(2);
    for (int row = 0; row < 2; ++row) {
      I16(3);
      for (int c = 0; c < 3; ++c) I32(10 * row + c);
    }
    I32(1);  // by name
    S32("grid");
    I16(1);
    I16(1);
    I32(-9);
  }

  void Map() {
    I32(0);  // the map
    I32(64);
    I32(32);
    // From 105 the cells are written: 4 and 3, a third 3 that only 147 and later write, then 36
    // cells where every fifth one is 7 and the rest are -1.
    if (Has(105)) {
      I32(4);
      I32(3);
      if (Has(147)) I32(3);
      for (int cell = 0; cell < 3 * 4 * 3; ++cell) I32(cell % 5 == 0 ? 7 : -1);
    }
    S32("chips.png");
    // The number of names depends on the version: 7 before 115, 15 before 138, and 31 after that.
    // Version 120 writes 15. Only the second name is non-empty.
    const int names = v_ < 115 ? 7 : v_ < 138 ? 15 : 31;
    for (int k = 0; k < names; ++k) S32(k == 1 ? "water.png" : "");
    I32(3);
    // The same three values are written as bytes before format 100 and as 32-bit numbers from 100
    // on.
    for (int a : {1, 0, 15}) v_ < 100 ? U8(a) : I32(a);
    I32(0);  // events
    if (Has(114))
      for (int z = 0; z < 11; ++z) I32(z == 10 ? 100 : z);
    I32(2);
    I32(5);
    I32(-6);
  }

  void Character(int id, const std::string& graphic) {
    for (int32_t x : {id, 3 + id, 4, 0}) I32(x);
    U8(0);
    I32(id == 0 ? 2 : 0);
    S16(graphic);
    for (int x : {255, 0, 2, 1}) I16(x);
    U8(0);
    U8(1);
    // Two empty move routes. Each has six option bytes with only the fourth one set, then a
    // command count of zero.
    for (int route = 0; route < 2; ++route) {
      // An empty move route: six option bytes and no commands.
      for (int o = 0; o < 6; ++o) U8(o == 3 ? 1 : 0);
      I32(0);
    }
    for (int x : {1, 3, 3, 2, 0, 0}) I16(x);
    U8(0);
    U8(0);
    U8(0);
    I32(2);
    I32(11);
    I32(-12);
    if (Has(112)) {
      U8(1);
      U8(0);
    }
    if (Has(115))
      for (int32_t x : {0xFF0000, 30, 2, 1}) I32(x);
    if (Has(120)) I32(2);
    if (Has(133))
      for (int32_t x : {1, 20, 4}) I32(x);
    if (Has(138)) {
      I16(1);
      if (Has(147)) I32(2);
      S16("hat.png");
      I32(5);
      U8(1);
      I32(0);
      I32(0);
    }
    if (Has(139)) I32(0);
    if (Has(140)) {
      I16(1);
      I16(2);
    }
    if (Has(147)) {
      I32(4);
      I32(1);
      I32(3);
      I32(77);
      for (int s = 1; s < 4; ++s) I32(0);
    }
    if (Has(148)) I32(0);
    if (Has(150)) I32(0);
    if (Has(152)) I32(0);
  }

  void Player() {
    Character(0, "hero.png");
    I32(5);
    // Five party members, all with ID 0. Only the first has a graphic.
    for (int m = 1; m <= 5; ++m) Character(0, m == 1 ? "elder.png" : "");
    U8(1);
    U8(1);
    I32(2);
    I32(4);
    I32(6);
    if (Has(138)) {
      I32(1);
      I32(64);
      I32(96);
    }
  }

  void ScreenSound() {
    U8(1);
    U8(2);
    I32(3600);
    I32(0);
    I32(-1);  // no BGM
    // From 147 the value -3 comes after 1 and 0; before that, it stands alone.
    if (Has(147)) {
      I32(1);
      I32(0);
      I32(-3);
    } else {
      I32(-3);
    }
    F32(1.0f);
    I32(0);
    for (int32_t x : {1, 2, 3, 4, 5, 17, 18, 19, 7}) I32(x);
    for (int x : {-10, 20, -30, 40, -50, 60, 0, 0, 0, 12, 30, 255, 128, 0, 5, 9}) I16(x);
    for (int32_t x : {24, 66, 67, 68, 61, 62, 63, 64, 65}) I32(x);
    U8(1);
    I16(3);
    I32(15);
    I32(16);
    for (int x : {16, 352, 640, 120}) I16(x);
    for (int32_t x : {9, 11, 10}) I32(x);
    U8(1);
    // Only formats before 97 carry this extra value, -77.
    if (!Has(97)) I32(-77);
    I32(1);
    if (Has(98)) {
      I32(21);
      I32(73);
    }
    if (Has(100)) {
      I32(2);
      I32(40);
      U8(1);
      I32(2);
      S32("face_a.png");
      S32("face_b.png");
      I32(6);
      for (int32_t x : {1, 2, 3, 4, 5, 6}) I32(x);
      for (int32_t x : {22, 2, 3, 59, 60}) I32(x);
    }
    if (Has(101))
      for (int32_t x : {90, 1, 88, 2, 32, 4}) I32(x);
    if (Has(102)) I16(37);
    if (Has(103)) {
      S16("\\c[2]yes");
      S16("no");
    }
    if (Has(104)) I32(28);
    if (Has(106))
      for (int32_t x : {90, 95, 99}) I32(x);
    if (Has(108)) {
      S16("theme.ogg");
      for (int32_t x : {80, 110, 3}) I32(x);
    }
    if (Has(147)) I32(93);
    if (Has(108)) {
      if (Has(147)) {
        I32(1);
        I32(0);
        S16("rain.ogg");
        for (int32_t x : {70, 100, 4, -20}) I32(x);
      } else {
        S16("rain.ogg");
        for (int32_t x : {70, 100, 4}) I32(x);
      }
    }
    if (Has(109)) {
      S16("sky.png");
      S16("mist.png");
      U8(1);
    }
    if (Has(110)) U8(0);
    if (Has(119)) {
      S16("one");
      S16("three");
      S16("two");
    }
    // Each pair is the format from which its value is written, in this order. Version 130, for
    // example, writes 49, 42, 50, 23, 121, 123, 125 and 122.
    const std::pair<int, int32_t> since[] = {{121, 49}, {122, 42}, {124, 50}, {126, 23}, {128, 121},
                                             {129, 123}, {129, 125}, {130, 122}, {131, 127},
                                             {132, 129}, {132, 130}, {132, 131}, {132, 132}};
    for (const auto& [format, x] : since)
      if (Has(format)) I32(x);
    if (Has(134)) U8(1);
    if (Has(136)) U8(0);
    if (Has(137)) {
      for (int32_t x : {1, 0, 0, 0}) I32(x);
      for (int e = 0; e < 24; ++e) I32(0);
    }
    if (Has(138)) {
      for (int32_t x : {2, 26, 27, -1}) I32(x);
      S32("spare");
      I32(5);
      for (int slot = 0; slot < 5; ++slot) S32(slot == 1 ? "Serif" : "");
    }
    if (Has(141))
      for (int b = 0; b < 272; ++b) U8(b % 7 != 3);
    if (Has(142)) I32(0);
    if (Has(146)) {
      I32(1);
      I32(2);
      for (int e = 0; e < 2; ++e) {
        if (Has(147)) I32(e * 3);
        S32(e ? "walk" : "stand");
      }
    }
    if (Has(147)) {
      I32(1);
      S32("greeting");
      S32("hello");
      I32(99);
      if (Has(151)) I32(0);
      I32(1);
      I32(0);
    }
  }

  void Variables() {
    I32(12345);  // the seed, not put back by a snapshot's read
    I32(1);      // maps of self variables
    I32(2);
    U8(2);
    I32(5);
    I32(6);
    U8(0);
    I32(2);  // sets
    I32(3);
    for (int32_t x : {1, 2, 3}) I32(x);
    I32(1);
    I32(8);
    I32(2);  // texts
    Text("first");
    Text("second");
    I32(1);  // common self rows
    U8(2);
    I32(4);
    I32(-4);
    I32(1);  // common self text rows
    U8(1);
    Text("mine");
    if (Has(149)) {
      I32(1);
      I32(3000001);
      U8(1);
    }
  }
  // Before 111 a text has a 16-bit length, and from 111 a 32-bit one. Both lengths count the zero
  // byte.
  void Text(const std::string& t) {
    if (Has(111)) {
      S32(t);
    } else {
      I16(static_cast<int>(t.size() + 1));
      bytes.insert(bytes.end(), t.begin(), t.end());
      U8(0);
    }
  }

  void Pictures() {
    // One text picture, "Hi", with ID 3. Each gate below adds the fields its format brought.
    I16(1);
    I32(3);  // the picture's ID
    U8(0);
    U8(0);
    I16(0);  // anchor
    U8(1);   // a text picture
    U8(0);
    S16("Hi");
    for (int32_t x : {12, 14, 1, 1, 0, 200, 0, 0, 0, 100, 100, 0, 100, 100, 100, 100, 100, 100}) I32(x);
    if (Has(105))
      for (int n = 0; n < 18; ++n) I32(n == 0 ? 100 : 0);
    if (Has(107)) U8(1);
    if (Has(114)) {
      U8(0);
      U8(0);
      for (int n = 0; n < 8; ++n) I32(n);
    }
    if (Has(115))
      for (int n = 0; n < 4; ++n) I32(0);
    if (Has(116))
      for (int n = 0; n < 5; ++n) I32(0);
    if (Has(117))
      for (int n = 0; n < 6; ++n) I32(0);
    for (int n = 0; n < 6; ++n) I32(n);
    if (Has(118))
      for (int n = 0; n < 3; ++n) I32(0);
    if (Has(129))
      for (int n = 0; n < 21; ++n) I32(n == 20 ? 0 : 0);
    if (Has(135))
      for (int32_t x : {0, 0, 0, 100, 100}) I32(x);
    if (Has(137)) {
      I32(0);  // filters
      I32(0);
      I32(0);
      for (int n = 0; n < 5; ++n) I32(0);
    }
    if (Has(143)) I32(0);
    if (Has(145)) I32(1);
    if (Has(147)) I32(0);  // the mask log
  }

  int v_;
};

// Every layout the reader tells apart: each format at which a part gained or changed a
// field, and one older than all of them.
constexpr int kOldVersions[] = {90,  97,  98,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                                110, 111, 112, 114, 115, 116, 117, 118, 119, 120, 121, 122, 124,
                                125, 126, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138,
                                139, 140, 141, 142, 143, 145, 146, 147, 148, 149, 150, 151};

class SaveGoldenTest : public SaveTest {
 protected:
  // The headless kit is started once for the whole suite, at 64 by 64, and shut down after the
  // last test.
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }

  void SetUp() override {
    SaveTest::SetUp();
    // Replaces the fixture's map with one that has two events, the first named "villager".
    // BuildRichGame sets both of them up, then the databases are reloaded and the variables reset.
    MapFileData map;
    map.header.width = 4;
    map.header.height = 3;
    map.layers.assign(3, IntTable(4, IntList(3, kEmptyCell)));
    map.events.emplace_back(0);
    map.events.emplace_back(1);
    map.events.front().name = "villager";
    WriteBytes("Data/MapData/Save.mps", WriteMapFileData(map, true));
    LoadDatabases(false);
    BuildDatabaseNameIndex();
    LiveVariables = Game_Variables{};
  }
  void TearDown() override {
    // An applying load sets this flag, and it is cleared so it does not carry into the next test.
    SceneRequests.reloadPending = false;
    SaveTest::TearDown();
  }

  // A larger variable database: three types, one of 120 rows of numbers and texts.
  void UseLargeVariableDatabase() {
    Database variable;
    variable.kind = kVariableDatabaseKind;
    AddIntType(variable, "Progress", 2);
    AddIntType(variable, "Flags", 5);
    DatabaseType big;
    // Three numbers and one text per row. Row d holds d*7, d%13, -d and "item d"; row 20, for
    // example, holds 140, 7, -20 and "item 20".
    big.fieldCodes = {1000, 1001, 1002, 2000};
    big.name = "Stock";
    DatabaseTypeInfo info;
    info.typeName = "Stock";
    info.fieldNames = {"price", "count", "shelf", "label"};
    info.fieldDefaults = {0, 0, 0, 0};
    for (int d = 0; d < 120; ++d) {
      DatabaseRow row;
      row.ints = {d * 7, d % 13, -d};
      row.strings = {"item " + std::to_string(d)};
      big.rows.push_back(row);
      info.dataNames.push_back("row" + std::to_string(d));
    }
    variable.types.push_back(big);
    variable.typeInfos.push_back(info);
    WriteDatabase("CDataBase", variable);
    LoadDatabases(false);
    BuildDatabaseNameIndex();
  }

  static void ShowPicture(int32_t id, const std::string& source, int kind) {
    PictureShowRequest r;
    r.source = source;
    // x and the angle grow with the ID: picture 4 is at x 12 with angle 60. The colour packs 100
    // into each of three bytes.
    r.show = {.divisionsX = 1, .divisionsY = 1, .x = 3 * id, .y = 7, .pattern = 1, .opacity = 200,
              .zoomX = 100, .zoomY = 100, .angle = 15 * id, .colour = 100 * 65536 + 100 * 256 + 100};
    // Kind 0 is a plain show, 1 is the same show with the flag set, 2 is a show with four corners,
    // and anything else is a text.
    switch (kind) {
      case 0: GamePictures.Show(id, id, r, false); break;
      case 1: GamePictures.Show(id, id, r, true); break;
      case 2:
        r.show.moreCorners = {40, 0, 40, 30, 0, 30};
        GamePictures.ShowCorners(id, id, r);
        break;
      default: GamePictures.ShowText(id, id, r); break;
    }
  }

  // A game that uses every saved part.
  void BuildRichGame() {
    MakeLiveState(5);
    GameMap.Load(0);
    GameMap.displayX = 64;
    GameMap.displayY = 32;
    GameMap.zoomPercent = 150;
    GameMap.extraIntList = {4, -4, 8};
    GameMap.events[0].SetGraphic("villager.png");
    GameMap.events[0].SetGraphicByName(2, "hat.png");
    GameMap.events[0].routeVariables = {1, 2, 3};
    GameMap.events[1].pictureLinks[1][5] = 9;
    RuntimeEventSpec rock;
    rock.x = 3;
    rock.y = 2;
    rock.trigger = 2;
    rock.extendA = 7;
    rock.extendB = 9;
    rock.shade = 12;
    rock.oneByOne = true;
    rock.file = "rock.png";
    // A new event gets the next free ID after events 0 and 1, returned as text: the rock gets "2"
    // and the copy "3". The chip names its own ID, 40, which makes five events in all.
    ASSERT_EQ(CreateMapEventAtRunTime(rock), "2");
    RuntimeEventSpec copy;
    copy.x = 1;
    copy.y = 1;
    copy.copy = 0;
    ASSERT_EQ(CreateMapEventAtRunTime(copy), "3");
    RuntimeEventSpec chip;
    chip.id = 40;
    chip.file = "<TILE>40";
    ASSERT_EQ(CreateMapEventAtRunTime(chip), "40");

    GamePlayer.x = 2;
    GamePlayer.y = 1;
    GamePlayer.SetGraphic("hero.png");
    GamePlayer.party.resize(5);
    GamePlayer.party[0].SetGraphic("elder.png");
    GamePlayer.stepHistory = {2, 4, 6};
    GamePlayer.pixelHistoryX = {64, 80};
    GamePlayer.pixelHistoryY = {96, 96};

    // Pictures of every source: a file name, a sized one, four corners, a text, an image
    // from XY arrays by number and by name, and the map's and the screen's shots.
    // One array of each kind (array 5 comes with the recognisable state below).
    LiveXYArrays.byName["grid"] = XYArray(2, std::vector<int32_t>(2, 255));
    ShowPicture(1, "<SAVED>", 0);
    ShowPicture(2, "<SAVED>", 1);
    ShowPicture(3, "<SAVED>", 2);
    ShowPicture(4, "Hello \\c[2]there", 3);
    ShowPicture(5, "<XY_IMAGE/A=5/R=5/G=5/B=5>", 0);
    ShowPicture(6, "<XYN_IMAGE/A=grid/R=grid/G=grid/B=grid>", 0);
    ShowPicture(7, "<SAVED>", 0);
    ShowPicture(8, "<SAVED>", 0);
    // Pictures 7 and 8 are given source kinds 1 and 2, the two shots named above.
    if (Game_Picture* p = GamePictures.Find(7)) p->sourceKind = 1;
    if (Game_Picture* p = GamePictures.Find(8)) p->sourceKind = 2;
    if (Game_Picture* p = GamePictures.Find(1)) {
      p->appliedFilters = {{1, 2, 3, 4, 5}};
      p->drawPriority = 2;
      p->lineWidth = 3;
      p->hasCut = 1;
      p->cutWidth = 1;
      p->cutHeight = 1;
    }
    PictureMoveArgs move;
    move.x = 40;
    move.frames = 30;
    // Starts a 30-frame move on picture 1, so the save has a picture move to carry.
    if (Game_Picture* p = GamePictures.Find(1)) p->Move(move, 0, false);
    ScreenMask.MaskLog.push_back({-9999, -1, 1});  // a fill of the whole mask
    ScreenMask.MaskLogNames.push_back("");

    Game_ScreenSound& r = LiveScreenSound;
    r.SpareByte1 = 1;
    r.ElapsedSeconds = 3600;
    LiveSystemSlots.bgsNumbers[0] = -3;
    LiveSystemSlots.bgsNumbers[2] = -3;
    LiveSystemSlots.bgsFileNames[0] = "rain.ogg";
    LiveSystemSlots.bgsFileNames[2] = "wind.ogg";
    LiveSystemSlots.bgsVolumes[2] = 60;
    LiveSystemSlots.bgsPans[2] = -30;
    LiveSoundManager.music.BgsFrequencies[2] = 120;
    ScreenTone& tone = Screen.tone;
    tone.ToneCurrent = {-10, 20, -30};
    tone.ToneTarget = {40, -50, 60};
    tone.ToneFramesLeft = 12;
    tone.ToneFramesTotal = 30;
    tone.FlashColour = {255, 128, 0};
    tone.FlashFramesLeft = 5;
    tone.FlashFramesTotal = 9;
    Screen.chosenTransition = {2, 40, 1};
    r.PartyGraphicNames = {"face_a.png", "face_b.png"};
    r.PartyGraphicTables = {{{0, "stand"}, {3, "walk"}}};
    r.partyImageNumbers = {1, 2, 3, 4, 5};
    GameMap.motion.PanoramaFollow = 2;
    GameMap.motion.FogFollow = 3;
    LiveSystemSlots.messageTexts[0] = "\\c[2]yes";
    LiveSystemSlots.bgmFileName = "theme.ogg";
    LiveSystemSlots.panoramaFileName = "sky.png";
    LiveSystemSlots.fogFileName = "mist.png";
    r.SpareText1 = "one";
    r.DrawRowSetting = 1;
    TextFonts.overrides.FontNames[1] = "Serif";
    InputState.keptEnables[3] = 0;
    // Each chosen slot holds its own index plus 1000; slot 93, for example, holds 1093.
    for (size_t n : {0u, 1u, 9u, 15u, 21u, 22u, 28u, 37u, 42u, 49u, 59u, 66u, 73u, 93u, 99u, 121u, 127u, 131u})
      LiveSystemSlots.value[n] = static_cast<int32_t>(n) + 1000;
    TextDictionary["greeting"] = "hello";

    // Variables 0 to 39 hold n*n-100. This writes over MakeLiveState's value: variable 3 becomes 9
    // - 100 = -91.
    for (int n = 0; n < 40; ++n) SetVariable(kVar + n, n * n - 100);
    SetStringVariable(kString + 1, "日本語のテキスト");
    VariableDatabase.WriteInt(1, 4, 0, 44);
    // Every ninth row of the 120-row type gets d+1 in its second field. Row 18 gets 19, which the
    // test later checks.
    for (int d = 0; d < 120; d += 9) VariableDatabase.WriteInt(2, d, 1, d + 1);
  }

  // The game read from the image into the live game as a load does, then saved again.
  std::vector<uint8_t> LoadedAndSavedAgain(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> file;
    // Encoded in mode 3 with the fixed random source and written as slot 1. The cache is then
    // cleared, so the applying load reads this file and not a cached snapshot.
    EXPECT_TRUE(EncodeSaveFile(image, kSaveModeChecked3, [] { return uint8_t{0x3D}; }, file));
    WriteBytes("Save/SaveData01.sav", file);
    LiveSaveManager.Clear();
    EXPECT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
    SaveSnapshot live;
    live.CopyFromLive();
    return ImageOf(live);
  }
};

TEST_F(SaveGoldenTest, AGameOfEveryPartSavesLoadsAndSavesAgainTheSame) {
  UseLargeVariableDatabase();
  BuildRichGame();
  SaveSnapshot live;
  live.CopyFromLive();
  const std::vector<uint8_t> image = ImageOf(live);
  ExpectGolden("every_part_152.sav.image", image);
  // Unless it is regenerating, the test reads the committed file back, so the steps below run on
  // the committed bytes and not on this run's bytes.
  const std::vector<uint8_t> golden = Regenerating() ? image : ReadFile(GoldenFolder() / "every_part_152.sav.image");

  // Read into a snapshot, written again: byte for byte the same.
  SaveSnapshot read;
  ASSERT_TRUE(ReadImage(golden, read));
  const std::vector<uint8_t> resaved = ImageOf(read);
  EXPECT_TRUE(resaved == golden) << "first difference at " << FirstDifference(resaved, golden);

  // Into the live game and out of it again.
  const std::vector<uint8_t> again = LoadedAndSavedAgain(golden);
  ExpectGolden("every_part_152.loaded.image", again);
  // The load brought back the runtime events (five in all), the party graphics, the non-ASCII
  // text, the database value for row 18, and the named array.
  EXPECT_EQ(GameMap.events.size(), 5u);
  EXPECT_EQ(LiveScreenSound.PartyGraphicNames, (std::vector<std::string>{"face_a.png", "face_b.png"}));
  EXPECT_EQ(GetStringVariable(kString + 1), "日本語のテキスト");
  EXPECT_EQ(VariableDatabase.ReadInt(2, 18, 1), 19);
  EXPECT_EQ(LiveXYArrays.byName.count("grid"), 1u);
}

class SaveGoldenOldTest : public SaveGoldenTest, public ::testing::WithParamInterface<int> {};

TEST_P(SaveGoldenOldTest, AnOlderLayoutLoadsAndSavesAgainAsBefore) {
  std::vector<uint8_t> database;
  {
    SaveBufferScope scope;
    // The variable database is written with the same count-then-write passes. OldLayout does not
    // write it, so Image splices these bytes in.
    for (bool count : {true, false}) {
      SaveBuffer.countOnly = count;
      SaveBuffer.position = 0;
      VariableDatabase.WriteToSave();
      if (count) {
        database.assign(SaveBuffer.position, 0);
        SaveBuffer.Attach(database.data(), database.size());
      }
    }
  }
  const int version = GetParam();
  const std::string name = "format_" + std::to_string(version);
  OldLayout layout(version);
  layout.Image(database);
  // Three goldens per version: the hand-made image, the same image re-saved from a snapshot in
  // today's layout, and the image taken out of the live game after a load.
  ExpectGolden(name + ".sav.image", layout.bytes);
  const std::vector<uint8_t> golden = Regenerating() ? layout.bytes : ReadFile(GoldenFolder() / (name + ".sav.image"));

  SaveSnapshot read;
  ASSERT_TRUE(ReadImage(golden, read));
  ExpectGolden(name + ".saved.image", ImageOf(read));
  ExpectGolden(name + ".loaded.image", LoadedAndSavedAgain(golden));
}

// One test instance for each format in kOldVersions.
INSTANTIATE_TEST_SUITE_P(EveryLayout, SaveGoldenOldTest, ::testing::ValuesIn(kOldVersions));

}  // namespace
