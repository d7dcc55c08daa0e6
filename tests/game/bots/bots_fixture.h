#pragma once
// Small stages for the bots' tests: a ground slab, towers with waypoints, height
// bonuses, and bots with or without their behaviour.
#include <string>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/ui/components.h"
#include "game/bots/bot_behavior.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_parts.h"
#include "game/core/character_animator.h"
#include "tests/support/game_test_context.h"
#include "game/core/game_layers.h"

namespace game::testing {

class BotsTest : public sky::testing::GameTestContext {
 protected:
  // A solid slab whose top is at y = 0.
  sky::GameObject& Ground(float size = 400) {
    auto& g = world().CreateObject("Ground");
    g.SetLayer(game::Layers::Ground);
    g.transform().SetPosition({0, -0.5f, 0});
    g.AddComponent<sky::BoxCollider>().size = {size, 1, size};
    return g;
  }
  // A solid box standing on the ground (a wall, a building's body).
  sky::GameObject& Block(const std::string& name, sky::Vec3 centre, sky::Vec3 size, sky::GameObject* parent = nullptr) {
    auto& b = world().CreateObject(name, parent);
    b.SetLayer(game::Layers::Obstacle);
    b.transform().SetPosition(centre);
    b.AddComponent<sky::BoxCollider>().size = size;
    return b;
  }
  // A building object tagged "Skyscraper" at (x, 0, z) with waypoint markers
  // at the given points (children, in this order).
  sky::GameObject& Tower(const std::string& name, sky::Vec2 at, const std::vector<sky::Vec3>& points = {}) {
    auto& t = world().CreateObject(name);
    t.SetTag("Skyscraper");
    t.transform().SetPosition({at.x, 0, at.y});
    int i = 0;
    for (const sky::Vec3& p : points) {
      auto& wp = world().CreateObject(name + "_Waypoint" + std::to_string(++i), &t);
      wp.SetTag("Waypoint");
      wp.transform().SetPosition(p);
    }
    return t;
  }
  sky::GameObject& Bonus(sky::Vec3 at) {
    auto& b = world().CreateObject("HeightBonus");
    b.SetTag("HeightBonus");
    b.transform().SetPosition(at);
    return b;
  }
  // A bot body template (mover, animator, labels unless told otherwise); the
  // body reads its labels when a copy is made, as the spawner makes bots.
  BotController& BodyTemplate(bool labels = true) {
    auto& t = world().CreateTemplate("Bot");
    t.SetTag("Bot");
    t.SetLayer(game::Layers::Bot);
    auto& cc = t.AddComponent<sky::CharacterController>();
    cc.radius = 0.45f;
    t.AddComponent<CharacterAnimator>();
    t.AddComponent<BotAnimator>();
    auto& body = t.AddComponent<BotController>();
    if (labels) {
      body.botNameText = &Label(t, "Name");
      body.maxJumpCountText = &Label(t, "Jumps");
      body.maxJumpHeightText = &Label(t, "Height");
    }
    return body;
  }
  // A bot body at `at` (feet), copied from `tmpl` (a fresh template when null).
  BotController& Body(sky::Vec3 at, bool labels = true, BotController* tmpl = nullptr) {
    BotController& t = tmpl ? *tmpl : BodyTemplate(labels);
    return world().Instantiate(t, at, sky::QuatIdentity());
  }
  // A bot with its behaviour (routines start on its first frame).
  BotBehavior& Bot(sky::Vec3 at) {
    BotController& body = Body(at);
    return body.gameObject().AddComponent<BotBehavior>();
  }
  sky::Label& Label(sky::GameObject& parent, const std::string& name) {
    auto& go = world().CreateObject(name, &parent);
    go.AddComponent<sky::RectTransform>();
    return go.AddComponent<sky::Label>();
  }
};

}  // namespace game::testing
