/*
 * Registers two state-dump callbacks that describe the bots and the leaderboards as JSON. Both
 * capture nothing and search the world they are given when they run, so the output follows the
 * scene at that moment. They only read: a board's rows come from the list its last refresh left
 * behind, not from a new ranking.
 */
#include "engine/core/state_dump.h"
#include "engine/nav/nav_mesh.h"
#include "game/bots/bot_behavior.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_spawn_manager.h"
#include "game/bots/bots_setup.h"
#include "game/bots/leaderboard.h"

namespace game {
namespace {
using Json = sky::StateDump::Json;
}  // namespace

void RegisterBotsStateDump(sky::StateDump& dump) {
  dump.Register("bots", [](sky::World& w, Json& out) {
    Json list = Json::array();
    int wins = 0;
    for (BotController* bot : w.FindObjectsOfType<BotController>()) {
      // A bot without a behaviour still gets a full entry, with state "none", a null target,
      // waypoint 0 and an empty conquered list, so the keys are the same for every bot.
      const BotBehavior* b = bot->GetComponent<BotBehavior>();
      const sky::GameObject* target = b ? b->targetSkyscraper.get() : nullptr;
      Json conquered = Json::array();
      if (b)
        for (const auto& c : b->conqueredSkyscrapers)
          if (c) conquered.push_back(c->name());
      list.push_back({{"name", bot->randomName},
                      {"position", sky::StateDump::Vec(bot->transform().position())},
                      {"state", b ? BotStateName(b->currentState) : "none"},
                      {"wins", bot->botWins},
                      {"maxJumpCount", bot->maxJumpCount},
                      {"maxJumpHeight", bot->maxJumpHeight},
                      {"rebirthCount", bot->rebirthCount},
                      {"target", target ? Json(target->name()) : Json(nullptr)},
                      {"waypointIndex", b ? b->currentWaypointIndex : 0},
                      {"conquered", conquered}});
      wins += bot->botWins;
    }
    // Stays null in the output when the scene has no spawner.
    Json spawner = nullptr;
    if (auto* s = w.FindObjectOfType<BotSpawnManager>())
      spawner = {{"currentBots", s->currentBots}, {"maxBots", s->maxBots}, {"spawned", s->spawnedCount()}};
    // These values stand when the world has no navigation system, so the three keys are present
    // either way.
    Json nav = {{"available", false}, {"building", false}, {"polygons", 0}};
    if (auto* n = w.FindSystem<sky::NavWorld>()) {
      nav["available"] = n->available();
      nav["building"] = n->building();
      nav["polygons"] = n->polygonCount();
    }
    out["bots"] = Json{{"count", list.size()}, {"totalWins", wins}, {"spawner", spawner}, {"navMesh", nav},
                       {"list", list}};
  });
  dump.Register("leaderboards", [](sky::World& w, Json& out) {
    Json boards = Json::array();
    for (LeaderboardController* c : w.FindObjectsOfType<LeaderboardController>()) {
      Json rows = Json::array();
      int rank = 0;
      // The entries are already sorted, so the rank is just the position, counted from 1, and tied
      // entries still get different numbers. Before the first refresh there are no rows.
      for (const LeaderboardEntryData& e : c->shown())
        rows.push_back({{"rank", ++rank},
                        {"name", e.Name},
                        {"score", LeaderboardRow::ScoreText(e, c->leaderboardType)},
                        {"isPlayer", e.IsPlayer}});
      boards.push_back({{"type", LeaderboardTypeName(c->leaderboardType)},
                        {"position", sky::StateDump::Vec(c->transform().position())},
                        {"refreshes", c->refreshCount()},
                        {"rows", rows}});
    }
    out["leaderboards"] = boards;
  });
}

}  // namespace game
