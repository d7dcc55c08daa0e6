#pragma once
// Height bonuses: pickups that raise the maximum jump height.
//
// HeightBonusSpawnManager keeps the world stocked with `maxHeightBonuses`
// bonuses (counted by the tag "HeightBonus" over the whole scene, hand-placed
// ones included): an initial fill one every 0.1 s, then a look every second
// and refill runs (one at a time, `isSpawning`) that place one bonus and wait
// U[spawnTimeMin, spawnTimeMax] s before the next. Bonuses land at random
// points over the spawn planes' collider bounds, `spawnHeightOffset` above
// the plane, never closer than `minDistanceBetweenBonuses` to another one,
// with a worth drawn from `heightProbabilities` (1 -> 70, 2 -> 50, 3 -> 25,
// 5 -> 10 of 155), and never within `spawnClearRadius` (4 m, measured over the
// ground) of `clearCentre`: the spawn, so no bonus is taken in the first frame
// by a character that has not moved. When the scene leaves `clearCentre` unset,
// Start takes the position of the object tagged "Player".
//
// HeightBonusController is the pickup: the player gets worth x 100 game
// metres through GameManager.ApplyHeightBonus and a flying HUD icon in the
// bonus's colour; a bot gets the worth in world units through its
// BotController. Collected once, then switched off and kept by its spawner,
// which places it again as a later bonus (new place, worth and colour), so a
// refill makes no new object; one collected without a spawner is destroyed.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/world/bonus_visuals.h"

namespace sky {
class MeshRenderer;
}

namespace game {

class GameManager;

class HeightBonusSpawnManager : public sky::Component {
 public:
  sky::Ref<sky::GameObject> heightBonusTemplate;
  std::int32_t maxHeightBonuses = 50;
  std::vector<sky::Ref<sky::GameObject>> spawnPlanes;
  float minDistanceBetweenBonuses = 2;
  float spawnHeightOffset = 1;
  std::optional<sky::Vec3> clearCentre;  // the spawn; unset: the "Player" at Start
  float spawnClearRadius = 4;
  float spawnTimeMin = 10;
  float spawnTimeMax = 30;
  float oneMetreProbability = 70;
  float twoMetreProbability = 50;
  float threeMetreProbability = 25;
  float fiveMetreProbability = 10;
  // The weight table of the worth draw, in this order; never changed.
  std::vector<std::pair<float, float>> heightProbabilities{{1.0f, 70.0f}, {2.0f, 50.0f}, {3.0f, 25.0f}, {5.0f, 10.0f}};
  bool isSpawning = false;

  std::int32_t GetCurrentBonusCount() const;
  void SpawnHeightBonus();
  // Nothing when the chosen plane is unset (logged).
  std::optional<sky::Vec3> GetRandomSpawnPosition();
  bool IsPositionValid(const sky::Vec3& position) const;
  float GetWeightedRandomHeightIncrease() const;
  float GetRandomSpawnTime() const;
  // Switches the collected bonus off and keeps it for the next placement.
  void OnBonusCollected(sky::GameObject* collectedBonus);

  void Start() override;

  // Bonuses this spawner has placed (for the state dump).
  int spawnedCount() const { return spawned_; }

 private:
  sky::Routine InitializeBonuses();
  sky::Routine MonitorAndSpawnBonuses();
  sky::Routine SpawnBonusesSequentially(std::int32_t count);
  sky::GameObject* TakeCollected();
  int spawned_ = 0;
  std::vector<sky::Ref<sky::GameObject>> collected_;  // switched off, placed again first
};

class HeightBonusController : public sky::Component {
 public:
  float heightIncreaseM = 1;
  sky::Ref<HeightBonusSpawnManager> spawnManager;
  sky::Ref<GameManager> gameManager;
  bool isCollected = false;
  sky::Ref<BonusAnimationUI> bonusAnimationUITemplate;
  sky::Color bonusColor = sky::Color::White();

  const sky::Color& BonusColor() const { return bonusColor; }
  void SetBonusColor();
  // The colour table by worth (exact comparison; white for any other worth).
  static sky::Color ColorForWorth(float heightIncreaseM);

  void Start() override;
  void OnTriggerEnter(sky::GameObject& other) override;

 private:
  void PlayPickupAnimation();
  std::vector<sky::MeshRenderer*> renderers_;  // kept: a bonus is coloured again each time it is placed
};

}  // namespace game
