/*
 * Tops the world up with pickups and gives the player one jump for each one touched.
 * StartSpawnAfterRebirth starts a single pass that calls SpawnJumpBonus once per missing bonus;
 * Start only reports missing set-up and places nothing. A taken pickup is destroyed, so every
 * placement instantiates a new object. Spawner and pickup share nothing but the tag, by which
 * bonuses are counted and kept apart.
 */
#include "game/world/jump_bonus.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/components.h"
#include "game/core/game_manager.h"
#include "game/core/random_streams.h"
#include "game/world/bonus_placement.h"
#include "game/world/climb_stats.h"
#include "game/world/world_links.h"

namespace game {

namespace {
constexpr const char* kJumpBonusTag = "JumpBonus";
}

void JumpBonusSpawnManager::Awake() { instance_ = this; }

void JumpBonusSpawnManager::Start() {
  if (!jumpBonusTemplate)
    sky::Log::Error("JumpBonusSpawnManager: шаблон бонуса прыжка (jumpBonusTemplate) не назначен.");
  else if (spawnPlanes.empty())
    sky::Log::Error("JumpBonusSpawnManager: Не назначены плоскости для спауна бонусов.");
}

void JumpBonusSpawnManager::StartSpawnAfterRebirth() { StartCoroutine(SpawnBonusesOnce()); }

sky::Routine JumpBonusSpawnManager::SpawnBonusesOnce() {
  isSpawning = true;
  // Fixed at the start of the pass: 7 of 10 present gives 3 turns, and a count at or over the cap
  // gives none. A turn that finds no room is not repeated.
  std::int32_t n = maxJumpBonuses - GetCurrentBonusCount();
  for (std::int32_t i = 0; i < n; ++i) {
    if (GetCurrentBonusCount() >= maxJumpBonuses) break;
    SpawnJumpBonus();
    co_await sky::WaitForSeconds(0.1f);
  }
  isSpawning = false;
}

std::int32_t JumpBonusSpawnManager::GetCurrentBonusCount() const { return detail::CountActiveTagged(world(), kJumpBonusTag); }

void JumpBonusSpawnManager::SpawnJumpBonus() {
  // Checked here as well because the method is public and can be called outside the pass.
  if (!jumpBonusTemplate || GetCurrentBonusCount() >= maxJumpBonuses) return;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::optional<sky::Vec3> p = GetRandomSpawnPosition();
    if (!p || !IsPositionValid(*p)) continue;
    // The tag makes the new bonus count towards the cap and the spacing of the next one.
    world().Instantiate(*jumpBonusTemplate, *p, sky::QuatIdentity()).SetTag(kJumpBonusTag);
    return;
  }
  // Reached only when all 100 tries gave no point or one too close to another bonus.
  sky::Log::Warning("JumpBonusSpawnManager: Не удалось найти подходящую позицию для спауна бонуса.");
}

std::optional<sky::Vec3> JumpBonusSpawnManager::GetRandomSpawnPosition() {
  return detail::RandomPointOnPlanes(RandomFor(world(), kSpawnersStream), spawnPlanes, spawnHeightOffset, "JumpBonusSpawnManager");
}

bool JumpBonusSpawnManager::IsPositionValid(const sky::Vec3& p) const {
  return detail::FarFromTagged(world(), kJumpBonusTag, p, minDistanceBetweenBonuses);
}

void JumpBonusController::Start() {
  gameManager = GameManager::Instance();
  if (!gameManager) sky::Log::Error("JumpBonusController: GameManager.Instance is null.");
}

void JumpBonusController::OnTriggerEnter(sky::GameObject& other) {
  // A bot passes through without using the bonus up.
  if (isCollected || !other.CompareTag("Player")) return;
  isCollected = true;
  if (gameManager) {
    gameManager->ApplyJumpBonus(1);
    // Played before the animation, which may return early, so the sound does not depend on the
    // canvas.
    PlayCommonSound("JumpBonus");
    PlayBonusAnimation();
    LogJumpsBonusAnalytics(1);
    ClimbStats::Of(world()).jumpBonusesByPlayer++;
  } else {
    sky::Log::Error("JumpBonusController: GameManager is null.");
  }
  // Outside the branch above: the pickup is used up even when no game manager was there to grant
  // the jump.
  world().Destroy(&gameObject());
}

void JumpBonusController::PlayBonusAnimation() {
  if (!bonusAnimationUITemplate) {
    sky::Log::Error("JumpBonusController: шаблон анимации подбора (bonusAnimationUITemplate) не назначен.");
    return;
  }
  sky::GameObject* canvas = world().FindWithTag("GameCanvas");
  if (!canvas || !canvas->activeInHierarchy()) {
    sky::Log::Error("JumpBonusController: Canvas с тегом 'GameCanvas' не найден или не активен в сцене.");
    return;
  }
  if (!canvas->GetComponent<sky::Canvas>()) {
    sky::Log::Error("JumpBonusController: Canvas компонент не найден на объекте с тегом 'GameCanvas'.");
    return;
  }
  world().Instantiate(*bonusAnimationUITemplate, canvas).PlayAnimation();
}

}  // namespace game
