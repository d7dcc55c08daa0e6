#pragma once
// Jump bonuses: pickups worth one more jump per airborne run; only the player
// takes them. They are placed in the scene by hand, and JumpBonusSpawnManager
// tops the world up to `maxJumpBonuses` (tag "JumpBonus", hand-placed ones
// included) after each rebirth, one every 0.1 s. There is no refill timer: a
// taken jump bonus comes back only through the next rebirth.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/world/bonus_visuals.h"

namespace game {

class GameManager;

class JumpBonusSpawnManager : public sky::Component {
 public:
  sky::Ref<sky::GameObject> jumpBonusTemplate;
  std::int32_t maxJumpBonuses = 10;
  std::vector<sky::Ref<sky::GameObject>> spawnPlanes;
  float minDistanceBetweenBonuses = 2;
  float spawnHeightOffset = 1;
  bool isSpawning = false;

  // The last spawner created.
  static JumpBonusSpawnManager* Instance() { return instance_.get(); }

  void StartSpawnAfterRebirth();
  void SpawnJumpBonus();
  std::int32_t GetCurrentBonusCount() const;
  std::optional<sky::Vec3> GetRandomSpawnPosition();
  bool IsPositionValid(const sky::Vec3& position) const;

  void Awake() override;
  void Start() override;

 private:
  sky::Routine SpawnBonusesOnce();
  static inline sky::Ref<JumpBonusSpawnManager> instance_;
};

class JumpBonusController : public sky::Component {
 public:
  sky::Ref<GameManager> gameManager;
  bool isCollected = false;
  sky::Ref<BonusAnimationUI> bonusAnimationUITemplate;

  void PlayBonusAnimation();

  void Start() override;
  void OnTriggerEnter(sky::GameObject& other) override;
};

}  // namespace game
