// The record's JSON form: every key, its order, the compact form, and the
// checks the reader applies to each value.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "game/save/save_data.h"

namespace {

using game::ParseSave;
using game::SaveDataWrapper;
using game::SerializeSave;
using OJson = nlohmann::ordered_json;

// A record with every key set. Apart from winsIncrementStep, the plain values differ from the
// defaults, so a key lost on the way shows up as a mismatch. The name mixes Cyrillic, quotes that
// need escaping and a four-byte emoji.
SaveDataWrapper FullRecord() {
  SaveDataWrapper d;
  d.playerName = "Ника \"Sky\" 🐉";
  d.wins = 42;
  d.maxJumpCount = 7;
  // 12345.6 has no exact binary form, so this value shows whether the written digits are enough to
  // read back the same float.
  d.maxJumpHeight = 12345.6f;
  d.autoMaxJumpHeightIncrement = 160;
  d.rebirthCount = 3;
  d.winsForRebirth = 25;
  d.winsIncrementStep = 5;
  d.rebirthBonus = 80.5f;
  d.rebirthBonusIncrement = 10.1f;
  d.lastPosition = game::PositionData{1.25f, 203.7f, -0.1f};
  // The three pets cover bought and equipped, bought only, and neither, so swapped flags would be
  // noticed.
  d.pets = std::vector<game::PetSaveData>{{"Cat", true, true}, {"Owl", true, false}, {"Dog", false, false}};
  d.petShopData = game::PetShopData{2};
  // One, two and no items: the empty category has to survive as an empty list and not vanish.
  d.playerOutfit = std::vector<game::OutfitCategory>{{"Top", {"T01"}}, {"Hair", {"H02", "H05"}}, {"Bag", {}}};
  d.jumpBonuses = std::vector<game::BonusData>{{"JumpBonus (1)", true}, {"JumpBonus (2)", false}};
  d.heightBonuses = std::vector<game::BonusData>{{"HeightBonus", true}};
  d.tutorialData = game::TutorialData{4};
  d.audioSettings = game::AudioSaveData{0.0001f, 0.35f};
  d.sensitivitySettings = game::SensitivityData{30, 15, 0.08f, 0.25f};
  return d;
}

// Sends the full record through text and back. Floats are compared exactly, with no tolerance,
// because the written form must restore the same single-precision value.
TEST(SaveData, EveryKeyRoundTrips) {
  SaveDataWrapper in = FullRecord();
  auto r = ParseSave(SerializeSave(in));
  ASSERT_TRUE(r.ok) << r.error;
  const SaveDataWrapper& out = r.data;
  EXPECT_EQ(out.playerName, in.playerName);
  EXPECT_EQ(out.wins, 42);
  EXPECT_EQ(out.maxJumpCount, 7);
  EXPECT_EQ(out.maxJumpHeight, 12345.6f);
  EXPECT_EQ(out.autoMaxJumpHeightIncrement, 160);
  EXPECT_EQ(out.rebirthCount, 3);
  EXPECT_EQ(out.winsForRebirth, 25);
  EXPECT_EQ(out.winsIncrementStep, 5);
  EXPECT_EQ(out.rebirthBonus, 80.5f);
  EXPECT_EQ(out.rebirthBonusIncrement, 10.1f);
  // Optional parts are asserted before they are dereferenced, since reading an empty optional is
  // undefined behaviour.
  ASSERT_TRUE(out.lastPosition);
  EXPECT_EQ(out.lastPosition->x, 1.25f);
  EXPECT_EQ(out.lastPosition->y, 203.7f);
  EXPECT_EQ(out.lastPosition->z, -0.1f);
  ASSERT_TRUE(out.pets);
  ASSERT_EQ(out.pets->size(), 3u);
  EXPECT_EQ((*out.pets)[0].name, "Cat");
  EXPECT_EQ((*out.pets)[0].bought, true);
  EXPECT_EQ((*out.pets)[0].equipped, true);
  EXPECT_EQ((*out.pets)[1].equipped, false);
  EXPECT_EQ((*out.pets)[2].bought, false);
  EXPECT_EQ(out.petShopData->freePetsReceived, 2);
  ASSERT_EQ(out.playerOutfit->size(), 3u);
  EXPECT_EQ((*out.playerOutfit)[1].categoryName, "Hair");
  EXPECT_EQ((*out.playerOutfit)[1].activeItems, (std::vector<std::string>{"H02", "H05"}));
  EXPECT_TRUE((*out.playerOutfit)[2].activeItems.empty());
  ASSERT_EQ(out.jumpBonuses->size(), 2u);
  EXPECT_EQ((*out.jumpBonuses)[0].bonusName, "JumpBonus (1)");
  EXPECT_EQ((*out.jumpBonuses)[0].isCollected, true);
  EXPECT_EQ((*out.jumpBonuses)[1].isCollected, false);
  EXPECT_EQ((*out.heightBonuses)[0].bonusName, "HeightBonus");
  EXPECT_EQ(out.tutorialData->currentTutorialIndex, 4);
  EXPECT_EQ(out.audioSettings->musicVolume, 0.0001f);
  EXPECT_EQ(out.audioSettings->sfxVolume, 0.35f);
  EXPECT_EQ(out.sensitivitySettings->pcSensitivityX, 30.0f);
  EXPECT_EQ(out.sensitivitySettings->pcSensitivityY, 15.0f);
  EXPECT_EQ(out.sensitivitySettings->mobileSensitivityX, 0.08f);
  EXPECT_EQ(out.sensitivitySettings->mobileSensitivityY, 0.25f);
}

// Checks the layout as well as the content: one line, no padding, and a fixed key order at both
// levels.
TEST(SaveData, KeysInFileOrderOnOneCompactLine) {
  std::string text = SerializeSave(FullRecord());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // This search and the next look through the whole text, values included, so they hold only while
  // no string in FullRecord contains a colon or a comma followed by a space.
  EXPECT_EQ(text.find(": "), std::string::npos);
  EXPECT_EQ(text.find(", "), std::string::npos);
  // ordered_json keeps the keys as they stand in the text. The plain json type would sort them and
  // hide a wrong order.
  OJson j = OJson::parse(text);
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "playerName", "wins", "maxJumpCount", "maxJumpHeight", "autoMaxJumpHeightIncrement",
                      "rebirthCount", "winsForRebirth", "winsIncrementStep", "rebirthBonus",
                      "rebirthBonusIncrement", "lastPosition", "pets", "petShopData", "playerOutfit", "jumpBonuses",
                      "heightBonuses", "tutorialData", "audioSettings", "sensitivitySettings"}));
  // Joins an object's keys into one string, each followed by a comma, so that names and order are
  // checked in a single comparison.
  auto order = [&](const OJson& o) {
    std::string s;
    for (auto& [k, v] : o.items()) s += k + ",";
    return s;
  };
  EXPECT_EQ(order(j["lastPosition"]), "x,y,z,");
  EXPECT_EQ(order(j["pets"][0]), "name,bought,equipped,");
  EXPECT_EQ(order(j["petShopData"]), "freePetsReceived,");
  EXPECT_EQ(order(j["playerOutfit"][0]), "categoryName,activeItems,");
  EXPECT_EQ(order(j["jumpBonuses"][0]), "bonusName,isCollected,");
  EXPECT_EQ(order(j["tutorialData"]), "currentTutorialIndex,");
  EXPECT_EQ(order(j["audioSettings"]), "musicVolume,sfxVolume,");
  EXPECT_EQ(order(j["sensitivitySettings"]), "pcSensitivityX,pcSensitivityY,mobileSensitivityX,mobileSensitivityY,");
  // Reals in their shortest form, integers as integers.
  EXPECT_NE(text.find("\"maxJumpHeight\":12345.6,"), std::string::npos) << text;
  // A float widened to double before printing would come out as a long run of digits near 0.0001;
  // the comma after the number rules that out.
  EXPECT_NE(text.find("\"musicVolume\":0.0001,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"wins\":42,"), std::string::npos) << text;
}

// A record with nothing set must still give a complete file. JSON has no NaN or infinity, so those
// values are replaced by the same defaults as unset ones.
TEST(SaveData, UnsetAndNonFiniteValuesAreWrittenAsDefaultsNeverNull) {
  SaveDataWrapper d;
  d.maxJumpHeight = std::numeric_limits<float>::quiet_NaN();
  d.rebirthBonus = std::numeric_limits<float>::infinity();
  // One coordinate of each kind: x is unset and y is infinite, so both become 0.0, while the
  // finite z of 2 is kept. A bad coordinate does not discard its neighbours.
  d.lastPosition = game::PositionData{std::nullopt, -std::numeric_limits<float>::infinity(), 2};
  std::string text = SerializeSave(d);
  EXPECT_EQ(text.find("null"), std::string::npos) << text;
  EXPECT_EQ(text.find("NaN"), std::string::npos);
  // The entire text is compared, so changing a default, a key or the order of keys breaks this
  // test.
  EXPECT_EQ(text,
            R"({"playerName":"","wins":0,"maxJumpCount":3,"maxJumpHeight":1000.0,"autoMaxJumpHeightIncrement":10,)"
            R"("rebirthCount":0,"winsForRebirth":10,"winsIncrementStep":5,"rebirthBonus":50.0,)"
            R"("rebirthBonusIncrement":10.0,"lastPosition":{"x":0.0,"y":0.0,"z":2.0},"pets":[],)"
            R"("petShopData":{"freePetsReceived":0},"playerOutfit":[],"jumpBonuses":[],"heightBonuses":[],)"
            R"("tutorialData":{"currentTutorialIndex":0},"audioSettings":{"musicVolume":1.0,"sfxVolume":1.0},)"
            R"("sensitivitySettings":{"pcSensitivityX":20.0,"pcSensitivityY":10.0,"mobileSensitivityX":0.16,)"
            R"("mobileSensitivityY":0.5}})");
}

// The name has to be valid UTF-8 and within the length limit whether it comes from the running
// game or from a file edited by hand.
TEST(SaveData, NicknameIsRepairedAndCappedBothWays) {
  SaveDataWrapper d;
  // C3 opens a two-byte character but is followed by a bracket, and FF never occurs in UTF-8, so
  // each of them is replaced by U+FFFD. The 200 letters push the name over the limit.
  d.playerName = std::string("Bad\xC3(\xFF") + std::string(200, 'x');
  auto r = ParseSave(SerializeSave(d));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.data.playerName->substr(0, 11), "Bad\xEF\xBF\xBD(\xEF\xBF\xBDx");
  // The repaired start is 6 code points (B, a, d, a replacement, the bracket, a replacement) but
  // 10 bytes, as each replacement takes 3. The remaining kMaxPlayerNameLength - 6 code points are
  // one-byte letters.
  EXPECT_EQ(r.data.playerName->size(), 10u + (game::kMaxPlayerNameLength - 6));
  // A hand-edited file with a long name in (escaped) non-ASCII: capped by code points.
  std::string name;
  for (int i = 0; i < 100; ++i) name += "\\u0416";  // Ж
  auto edited = ParseSave(R"({"playerName":")" + name + "\"}");
  ASSERT_TRUE(edited.ok);
  // This letter takes two bytes in UTF-8, so a name cut at the limit in code points is twice that
  // many bytes. A cap counted in bytes would give half of it.
  EXPECT_EQ(edited.data.playerName->size(), game::kMaxPlayerNameLength * 2);
}

// Each value is judged on its own: wrong types are absent, numbers are
// brought into range, the rest of the file still loads.
TEST(SaveData, ValuesAreCheckedOneByOne) {
  auto r = ParseSave(R"({
    "playerName": 17, "wins": 99999999999, "maxJumpCount": "3", "maxJumpHeight": 1e39,
    "autoMaxJumpHeightIncrement": -99999999999, "rebirthCount": -4, "winsForRebirth": 12.9,
    "winsIncrementStep": true, "rebirthBonus": null, "rebirthBonusIncrement": 1e308,
    "lastPosition": {"x": 1, "y": "high", "z": 1e-50},
    "pets": [{"name": "Cat", "bought": 1, "equipped": true}, {"bought": true}, 7, {"name": "Owl"}],
    "petShopData": [3],
    "playerOutfit": [{"categoryName": "Top", "activeItems": ["T1", 2, null, "T3"]}, {"activeItems": []},
                     {"categoryName": "Hair", "activeItems": "H1"}],
    "jumpBonuses": [{"bonusName": "J1", "isCollected": "yes"}, {"isCollected": true}],
    "heightBonuses": {"bonusName": "H1"},
    "tutorialData": {"currentTutorialIndex": -2},
    "audioSettings": {"musicVolume": -0.5, "sfxVolume": 3.5},
    "sensitivitySettings": {"pcSensitivityX": 30, "pcSensitivityY": false}
  })");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& d = r.data;
  EXPECT_FALSE(d.playerName);
  // 99999999999 does not fit an int and is clamped to the largest one instead of wrapping round.
  // The large negative increment below is clamped to the smallest in the same way.
  EXPECT_EQ(d.wins, std::numeric_limits<int>::max());
  EXPECT_FALSE(d.maxJumpCount);
  EXPECT_FALSE(d.maxJumpHeight);  // beyond single precision
  EXPECT_EQ(d.autoMaxJumpHeightIncrement, std::numeric_limits<int>::min());
  // A count that makes no sense below zero is raised to 0, so -4 loads as 0. The increment above
  // has no such floor and keeps its negative value.
  EXPECT_EQ(d.rebirthCount, 0);
  // A fraction is accepted for an integer key and cut, not rounded: 12.9 gives 12.
  EXPECT_EQ(d.winsForRebirth, 12);
  EXPECT_FALSE(d.winsIncrementStep);
  EXPECT_FALSE(d.rebirthBonus);
  // 1e308 is a valid double but far beyond a float, so it counts as absent instead of turning into
  // infinity.
  EXPECT_FALSE(d.rebirthBonusIncrement);
  ASSERT_TRUE(d.lastPosition);
  EXPECT_EQ(d.lastPosition->x, 1.0f);
  EXPECT_FALSE(d.lastPosition->y);
  // 1e-50 is too small for a float and becomes 0. That is a usable value, unlike a number that is
  // too large, so the coordinate stays set.
  EXPECT_EQ(d.lastPosition->z, 0.0f);
  // Four entries go in and two come out: the one without a name and the bare 7 are dropped, since
  // a pet is identified by its name.
  ASSERT_EQ(d.pets->size(), 2u);
  // The number 1 is not taken for true. Only this flag is left unset; the pet and its equipped
  // flag are kept.
  EXPECT_FALSE((*d.pets)[0].bought);
  EXPECT_EQ((*d.pets)[0].equipped, true);
  EXPECT_EQ((*d.pets)[1].name, "Owl");
  EXPECT_FALSE(d.petShopData);
  // The category without a name is dropped. Top stays with its two real strings, and Hair stays
  // with an empty list because its items are not an array.
  ASSERT_EQ(d.playerOutfit->size(), 2u);
  EXPECT_EQ((*d.playerOutfit)[0].activeItems, (std::vector<std::string>{"T1", "T3"}));
  EXPECT_TRUE((*d.playerOutfit)[1].activeItems.empty());
  ASSERT_EQ(d.jumpBonuses->size(), 1u);
  EXPECT_FALSE((*d.jumpBonuses)[0].isCollected);
  // A single object where an array is expected is not treated as an array of one, so the whole key
  // is absent.
  EXPECT_FALSE(d.heightBonuses);
  EXPECT_EQ(d.tutorialData->currentTutorialIndex, 0);
  EXPECT_EQ(d.audioSettings->musicVolume, -0.5f);  // the mixer treats <= 0 as silent
  EXPECT_EQ(d.audioSettings->sfxVolume, 3.5f);
  EXPECT_EQ(d.sensitivitySettings->pcSensitivityX, 30.0f);
  EXPECT_FALSE(d.sensitivitySettings->pcSensitivityY);
  EXPECT_FALSE(d.sensitivitySettings->mobileSensitivityX);
}

// 1e400 is beyond even a double. The parser may reject the text or the reader may drop the value;
// both are accepted, as long as no infinity reaches the game.
TEST(SaveData, OverflowingExponentsNeverLoadAsInfinity) {
  for (const char* text : {R"({"maxJumpHeight":1e400})", R"({"maxJumpHeight":-1e400})"}) {
    auto r = ParseSave(text);
    EXPECT_TRUE(!r.ok || !r.data.maxJumpHeight) << text;
  }
}

// Absent keys stay empty and are not filled with defaults here, so the caller can tell an absent
// value from a stored one and keep what the scene has.
TEST(SaveData, AnOlderFileWithFewKeysLeavesTheRestUnset) {
  auto r = ParseSave(R"({"wins":5})");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.data.wins, 5);
  EXPECT_FALSE(r.data.maxJumpCount);
  EXPECT_FALSE(r.data.pets);
  EXPECT_FALSE(r.data.audioSettings);
}

// A refusal must carry a reason. The cases range from text that is no JSON at all to valid JSON
// whose top level is not an object.
TEST(SaveData, TextsThatAreNotASaveAreRefusedWithAReason) {
  std::string real = SerializeSave(FullRecord());
  struct Case {
    std::string name, text;
  };
  // The deep nesting cases guard against a reader that recurses once per bracket and runs out of
  // stack. The huge case is well-formed JSON with a name of 50 << 20, or 52428800, characters, and
  // must still be refused.
  std::vector<Case> cases = {
      {"empty", ""},
      {"blank", "   \n"},
      {"garbage", "\x89PNG\r\n\x1a\n\x00\x01garbage"},
      {"array", "[1,2,3]"},
      {"number", "42"},
      {"string", "\"gamesave\""},
      {"null", "null"},
      {"NaN", R"({"wins":NaN})"},
      {"Infinity", R"({"maxJumpHeight":Infinity})"},
      {"minus Infinity", R"({"maxJumpHeight":-Infinity})"},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
      {"deep nesting in a key", R"({"pets":)" + std::string(5000, '{') },
      {"trailing garbage", real + "}}"},
      {"two objects", real + real},
      {"huge", "{\"playerName\":\"" + std::string(50u << 20, 'a') + "\"}"},
  };
  // Adds nine cuts, from 10% to 90% of the real text. The outer brace is never closed in any of
  // them, so none may pass as a shorter save.
  for (int pct = 10; pct < 100; pct += 10) cases.push_back({"truncated at " + std::to_string(pct) + "%", real.substr(0, real.size() * pct / 100)});
  for (const auto& c : cases) {
    auto r = ParseSave(c.text);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(r.error.empty()) << c.name;
  }
}

// The counterpart of the nesting cases: brackets inside a string open nothing, so a depth check
// has to skip strings. The 100 brackets are then cut to the name limit like any other text.
TEST(SaveData, DeepNestingInsideStringsIsJustText) {
  auto r = ParseSave(R"({"playerName":")" + std::string(100, '[') + "\"}");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.data.playerName->size(), game::kMaxPlayerNameLength);
}

}  // namespace
