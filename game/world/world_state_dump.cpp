/*
 * Adds a "world" section to the state dump, built by a callback that reads the live scene. It
 * gathers the tagged bonuses, the spawners, the win zones and the running counters into separate
 * JSON pieces, then joins them under one key at the end. The callback reads the game's state and
 * writes only to its output.
 */
#include <map>

#include "engine/core/state_dump.h"
#include "engine/core/world.h"
#include "game/world/bonus_visuals.h"
#include "game/world/climb_loop.h"
#include "game/world/climb_stats.h"
#include "game/world/height_bonus.h"
#include "game/world/jump_bonus.h"
#include "game/world/win_controller.h"

namespace game {
namespace {
using Json = sky::StateDump::Json;
}  // namespace

void RegisterWorldStateDump(sky::StateDump& dump) {
  // The lambda captures nothing and is handed its world, so it holds no scene object between
  // dumps.
  dump.Register("world", [](sky::World& w, Json& out) {
    Json heights = Json::array();
    std::map<std::string, int> byWorth;
    for (sky::GameObject* go : w.FindGameObjectsWithTag("HeightBonus")) {
      // A tagged object without the controller is still listed, with worth 0, a null colour and
      // collected false.
      auto* c = go->GetComponent<HeightBonusController>();
      float worth = c ? c->heightIncreaseM : 0;
      Json color = c ? Json::array({c->bonusColor.r, c->bonusColor.g, c->bonusColor.b}) : Json(nullptr);
      heights.push_back({{"name", go->name()}, {"position", sky::StateDump::Vec(go->transform().position())}, {"worth", worth},
                         {"color", color}, {"collected", c && c->isCollected}});
      // Object keys must be strings, so the worth is keyed by its JSON text: two bonuses worth 50
      // give "50.0": 2.
      byWorth[sky::StateDump::Json(worth).dump()]++;
    }
    Json jumps = Json::array();
    for (sky::GameObject* go : w.FindGameObjectsWithTag("JumpBonus"))
      jumps.push_back({{"name", go->name()}, {"position", sky::StateDump::Vec(go->transform().position())}});
    // Stays null without a spawner, which tells a missing one from an idle one whose isSpawning is
    // false.
    Json spawner = nullptr;
    if (auto* s = w.FindObjectOfType<HeightBonusSpawnManager>())
      spawner = {{"maxHeightBonuses", s->maxHeightBonuses}, {"isSpawning", s->isSpawning}, {"spawned", s->spawnedCount()}};
    Json jumpSpawner = nullptr;
    if (auto* s = JumpBonusSpawnManager::Instance())
      jumpSpawner = {{"maxJumpBonuses", s->maxJumpBonuses}, {"isSpawning", s->isSpawning}};
    Json zones = Json::array();
    Json question = nullptr;
    for (WinController* z : w.FindObjectsOfType<WinController>()) {
      zones.push_back({{"name", z->gameObject().name()},
                       {"position", sky::StateDump::Vec(z->transform().position())},
                       {"winValue", z->winValue},
                       {"oneTimeWin", z->oneTimeWin},
                       {"adInProgress", z->adInProgress}});
      // The first zone found with an overlay supplies the question; later zones are skipped
      // because it is no longer null.
      if (question.is_null() && z->confirmationOverlay)
        question = {{"active", z->confirmationOverlay->activeInHierarchy()},
                    {"text", z->confirmationText ? z->confirmationText->text() : std::string()}};
    }
    int icons = static_cast<int>(w.FindObjectsOfType<BonusAnimationUI>().size());
    ClimbStats& st = ClimbStats::Of(w);
    // Starts as an object so that a scene without height bonuses gives {} and not null.
    Json worths = Json::object();
    for (auto& [k, n] : byWorth) worths[k] = n;
    // heightBonusCount equals the sum of the counts in heightBonusesByWorth, since each tagged
    // object adds one to both.
    out["world"] = Json{{"heightBonusCount", heights.size()},
                        {"heightBonusesByWorth", worths},
                        {"heightBonuses", heights},
                        {"heightSpawner", spawner},
                        {"jumpBonusCount", jumps.size()},
                        {"jumpBonuses", jumps},
                        {"jumpSpawner", jumpSpawner},
                        {"winZones", zones},
                        {"question", question},
                        {"flyingIcons", icons},
                        {"collected",
                         {{"heightByPlayer", st.heightBonusesByPlayer},
                          {"heightByBots", st.heightBonusesByBots},
                          {"jumpByPlayer", st.jumpBonusesByPlayer},
                          {"roofWinsByPlayer", st.roofWinsByPlayer},
                          {"roofWinsByBots", st.roofWinsByBots},
                          {"keepHeightYes", st.keepHeightYes},
                          {"keepHeightNo", st.keepHeightNo}}}};
  });
}

}  // namespace game
