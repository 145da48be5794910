// The demo's parts keep to their own variables: every normal and string variable a command
// writes lies in a range of demo/variables.json that names the part as a writer, and no two
// ranges overlap. A room that stores its state in another part's variables (a room writing
// the tour's stamps) fails here instead of in a player's new game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gamedata/variable_id.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kDemoSource = fs::path(PLAYER_SOURCE_DIR) / "demo";

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

struct Write {
  std::string part;
  std::string where;  // the event or common event, for the failure message
  int32_t id = 0;
};

// Event commands whose first argument is the variable they write: the variable command,
// the string command, key input, the variable-plus command and the read from a save.
bool WritesFirstArgument(int code) {
  return code == 121 || code == 122 || code == 123 || code == 124 || code == 221;
}

void CollectCommands(const json& commands, const std::string& part, const std::string& where,
                     std::vector<Write>& out) {
  for (const json& c : commands) {
    const int code = c.value("code", 0);
    const json args = c.value("args", json::array());
    if (WritesFirstArgument(code) && !args.empty()) out.push_back({part, where, args[0].get<int32_t>()});
    // The database and XY-array commands read a cell into their value variable (or write
    // one from it: still the part's own variable).
    if ((code == 250 || code == 255) && args.size() > 4) out.push_back({part, where, args[4].get<int32_t>()});
  }
}

// Move-route commands 28 and 55 set and add to a variable.
void CollectRoute(const json& route, const std::string& part, const std::string& where,
                  std::vector<Write>& out) {
  for (const json& c : route.value("commands", json::array())) {
    const int code = c.value("code", 0);
    const json args = c.value("args", json::array());
    if ((code == 28 || code == 55) && !args.empty()) out.push_back({part, where, args[0].get<int32_t>()});
  }
}

std::vector<Write> CollectWrites(const json& description, const std::string& part) {
  std::vector<Write> out;
  for (const json& map : description.value("maps", json::array())) {
    for (const json& event : map.value("events", json::array())) {
      const std::string where = map.value("file", std::string()) + " event " +
                                std::to_string(event.value("id", -1));
      for (const json& page : event.value("pages", json::array())) {
        CollectCommands(page.value("commands", json::array()), part, where, out);
        if (page.contains("move")) CollectRoute(page["move"], part, where, out);
      }
    }
  }
  for (const json& common : description.value("commonEvents", json::array())) {
    if (!common.is_object()) continue;
    CollectCommands(common.value("commands", json::array()), part,
                    "common event " + std::to_string(common.value("id", -1)), out);
  }
  return out;
}

struct Range {
  int32_t first = 0;
  int32_t last = 0;
  std::set<std::string> writers;
};

std::vector<Range> ReadRanges(const json& list) {
  std::vector<Range> out;
  for (const json& r : list) {
    Range range{r.at("first").get<int32_t>(), r.at("last").get<int32_t>(), {}};
    for (const json& w : r.at("writers")) range.writers.insert(w.get<std::string>());
    out.push_back(range);
  }
  return out;
}

// "" when the write is allowed, else what is wrong with it.
std::string CheckWrite(const Write& w, const std::vector<Range>& normal, const std::vector<Range>& strings) {
  const VariableAddress a = DecodeVariableId(w.id);
  const std::vector<Range>* ranges = nullptr;
  int32_t n = 0;
  std::string kind;
  if (a.kind == VariableKind::kVariableSet && a.set == 0) {
    ranges = &normal, n = a.index, kind = "normal variable ";
  } else if (a.kind == VariableKind::kString) {
    ranges = &strings, n = a.index, kind = "string variable ";
  } else {
    return "";  // self variables, system values, event information: owned by their event
  }
  for (const Range& r : *ranges) {
    if (n < r.first || n > r.last) continue;
    if (r.writers.count(w.part)) return "";
    return w.part + " (" + w.where + ") writes " + kind + std::to_string(n) +
           ", which belongs to other parts";
  }
  return w.part + " (" + w.where + ") writes " + kind + std::to_string(n) + ", which no range names";
}

TEST(DemoVariablesTest, EveryPartWritesOnlyItsOwnVariables) {
  const json table = ReadJson(kDemoSource / "variables.json");
  const std::vector<Range> normal = ReadRanges(table.at("normal"));
  const std::vector<Range> strings = ReadRanges(table.at("string"));

  for (const std::vector<Range>* list : {&normal, &strings}) {
    for (size_t i = 0; i < list->size(); ++i) {
      EXPECT_LE((*list)[i].first, (*list)[i].last);
      EXPECT_FALSE((*list)[i].writers.empty());
      for (size_t k = i + 1; k < list->size(); ++k)
        EXPECT_TRUE((*list)[i].last < (*list)[k].first || (*list)[k].last < (*list)[i].first)
            << "ranges from " << (*list)[i].first << " and " << (*list)[k].first << " overlap";
    }
  }

  std::vector<fs::path> files{kDemoSource / "demo.json"};
  for (const auto& entry : fs::directory_iterator(kDemoSource / "parts"))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  size_t writes = 0;
  for (const fs::path& file : files) {
    for (const Write& w : CollectWrites(ReadJson(file), file.filename().string())) {
      ++writes;
      const std::string fault = CheckWrite(w, normal, strings);
      EXPECT_TRUE(fault.empty()) << fault;
    }
  }
  EXPECT_GT(writes, 50u) << "the parts were not read";
}

// The check itself: a write into another part's range, one outside every range, and one
// into the writer's own range.
TEST(DemoVariablesTest, CheckNamesForeignAndUnlistedWrites) {
  const std::vector<Range> normal{{40, 45, {"tour.json"}}, {100, 109, {"surveyor.json"}}};
  const std::vector<Range> strings{{1, 5, {"a.json", "b.json"}}};
  struct Case {
    Write write;
    bool allowed;
  };
  const Case cases[] = {
      {{"tour.json", "", 2000040}, true},
      {{"surveyor.json", "", 2000040}, false},
      {{"surveyor.json", "", 2000046}, false},
      {{"surveyor.json", "", 2000105}, true},
      {{"b.json", "", 3000003}, true},
      {{"c.json", "", 3000003}, false},
      {{"c.json", "", 1100001}, true},   // the event's own self variable
      {{"c.json", "", 2100040}, true},   // a spare variable set: not checked
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckWrite(c.write, normal, strings).empty(), c.allowed) << c.write.part << " " << c.write.id;
}

}  // namespace
