// Events made at run time are not in the map file: a save keeps them and an applying load,
// which reads the map file again, makes them anew with what they had.
#include "map/game_map.h"
#include "map/runtime_events.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

class SaveRuntimeEventsTest : public SaveTest {
 protected:
  // Map 0's file with `count` events, event 0 named "villager".
  void WriteMap(int count) {
    MapFileData map;
    map.header.width = 20;
    map.header.height = 15;
    map.layers.assign(3, IntTable(20, IntList(15, kEmptyCell)));
    for (int id = 0; id < count; ++id) map.events.emplace_back(id);
    map.events.front().name = "villager";
    WriteBytes("Data/MapData/Save.mps", WriteMapFileData(map, true));
  }
  static const Game_Event& Event(int id) {
    const Game_Event* e = GameMap.FindEvent(id);
    EXPECT_NE(e, nullptr) << id;
    static const Game_Event none;
    return e ? *e : none;
  }
  // The rock: every saved creation parameter set.
  static RuntimeEventSpec Rock() {
    RuntimeEventSpec rock;
    rock.x = 3;
    rock.y = 4;
    rock.trigger = 2;
    rock.extendA = 7;
    rock.extendB = 9;
    rock.shade = 12;
    rock.oneByOne = true;
    rock.file = "rock.png";
    return rock;
  }
  static void ExpectRock(const Game_Event& e) {
    EXPECT_EQ(e.eventSaveMode, 1);
    EXPECT_EQ(e.x, 6);  // half tiles
    EXPECT_EQ(e.y, 8);
    EXPECT_EQ(e.trigger, 3);
    EXPECT_EQ(e.graphicName, "rock.png");
    EXPECT_TRUE(e.tallCollision);
    ASSERT_FALSE(e.data.pages.empty());
    const ByteList& bytes = e.data.pages.front().extraSettings;
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 12);
    EXPECT_EQ(bytes[1], 7);
    EXPECT_EQ(bytes[2], 9);
    EXPECT_EQ(e.pageIndex, 0);
    // The contact ranges of the active page.
    EXPECT_EQ(e.ContactRange(1), 7);
    EXPECT_EQ(e.ContactRange(2), 9);
  }
  // Saves in slot 1, reads the map file again (the made events are gone), loads slot 1.
  void SaveReloadAndLoad(size_t fileEvents) {
    ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
    GameMap.Load(0);
    ASSERT_EQ(GameMap.events.size(), fileEvents);
    LastErrorText.clear();
    ASSERT_TRUE(LoadGame(1, true, false, "Save/SaveData"));
    // Made events beyond the file's are expected: no warning that the map lost events.
    EXPECT_EQ(LastErrorText, "");
    // The map scene's reload then chooses the pages again with the loaded variables.
    const ReloadPageRefreshScope keepRestored;
    GameMap.RefreshAllEvents();
  }
};

TEST_F(SaveRuntimeEventsTest, ALoadMakesTheSavedEventsAgain) {
  WriteMap(2);
  GameMap.Load(0);
  ASSERT_EQ(GameMap.events.size(), 2u);
  GameMap.events[0].SetGraphic("villager.png");
  GameMap.events[0].SetGraphicByName(2, "hat.png");
  ASSERT_EQ(CreateMapEventAtRunTime(Rock()), "2");
  ExpectRock(Event(2));
  RuntimeEventSpec copy;
  copy.x = 5;
  copy.y = 6;
  copy.copy = 0;
  ASSERT_EQ(CreateMapEventAtRunTime(copy), "3");
  GameMap.FindEvent(3)->SetGraphicByName(1, "cape.png");
  GameMap.FindEvent(3)->SetGraphicByName(2, "");
  RuntimeEventSpec chip;
  chip.id = 500;
  chip.file = "<TILE>40";
  ASSERT_EQ(CreateMapEventAtRunTime(chip), "500");

  SaveReloadAndLoad(2);
  ASSERT_EQ(GameMap.events.size(), 5u);
  ExpectRock(Event(2));
  EXPECT_EQ(Event(3).copySourceId, 0);
  EXPECT_EQ(Event(3).data.name, "villager");
  EXPECT_EQ(Event(3).graphicName, "villager.png");
  // The copy's own layers, not its source's.
  EXPECT_EQ(Event(3).layerGraphics, (std::map<int, std::string>{{0, "villager.png"}, {1, "cape.png"}}));
  EXPECT_EQ(Event(3).x, 10);
  EXPECT_EQ(Event(500).graphicNumber, 8);
  EXPECT_EQ(GameMap.mapData.events.size(), 5u);  // the file's two and one entry per made event
  // Made again, they can be deleted as before.
  EXPECT_EQ(DeleteMapEventAtRunTime(2), "1 <<OK>>");
}

// A map at the limit when saved: the made event is re-made, never refused for the limit.
TEST_F(SaveRuntimeEventsTest, AMapAtTheLimitKeepsItsMadeEvent) {
  WriteMap(kMaxMapEventsAtRunTime - 1);
  GameMap.Load(0);
  ASSERT_EQ(CreateMapEventAtRunTime(Rock()), std::to_string(kMaxMapEventsAtRunTime - 1));
  ASSERT_EQ(GameMap.events.size(), static_cast<size_t>(kMaxMapEventsAtRunTime));

  SaveReloadAndLoad(kMaxMapEventsAtRunTime - 1);
  ASSERT_EQ(GameMap.events.size(), static_cast<size_t>(kMaxMapEventsAtRunTime));
  ExpectRock(Event(kMaxMapEventsAtRunTime - 1));
}

}  // namespace
