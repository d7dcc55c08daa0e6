/*
 * Stocks a set of planes with pickups and gives whoever touches one a higher jump. Start launches
 * an initial fill and an endless monitor; both place through SpawnHeightBonus, which rechecks the
 * cap itself, so their runs may overlap. A touched pickup pays out in OnTriggerEnter and goes back
 * through OnBonusCollected into collected_, from which the next placement takes it before
 * instantiating a new object. Counting and spacing both go by the tag, so they cover bonuses this
 * spawner did not place.
 */
#include "game/world/height_bonus.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "game/core/random_streams.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/ui/components.h"
#include "game/core/game_manager.h"
#include "game/world/bonus_placement.h"
#include "game/world/climb_stats.h"
#include "game/world/world_links.h"

namespace game {

namespace {
constexpr const char* kHeightBonusTag = "HeightBonus";
}

// HeightBonusSpawnManager -------------------------------------------------------

void HeightBonusSpawnManager::Start() {
  // Leaving here also keeps clearCentre and the probabilities as they were, and neither coroutine
  // starts.
  if (!heightBonusTemplate || spawnPlanes.empty()) return;
  // A centre set by the scene wins. The position is copied once, so the clear zone stays put when
  // the player walks off; without a player it stays unset and IsPositionValid skips that test.
  if (!clearCentre)
    if (sky::GameObject* player = world().FindWithTag("Player")) clearCentre = player->transform().position();
  float sum = oneMetreProbability + twoMetreProbability + threeMetreProbability + fiveMetreProbability;
  if (std::fabs(sum - 100.0f) > 0.01f) {
    sky::Log::Warning(sky::Format(
        "HeightBonusSpawnManager: Сумма вероятностей спауна равна {0}%. Она должна быть 100%. Корректируем значения.",
        sum));
    // Scaling keeps the ratios: the defaults add up to 155, so k is about 0.645 and 70, 50, 25, 10
    // become about 45.2, 32.3, 16.1, 6.5.
    float k = 100.0f / sum;
    oneMetreProbability *= k;
    twoMetreProbability *= k;
    threeMetreProbability *= k;
    fiveMetreProbability *= k;
  }
  // From an empty world with the default cap of 50 the fill lasts about 5 s, so the monitor's
  // first looks fall inside it and may start a refill run alongside.
  StartCoroutine(InitializeBonuses());
  StartCoroutine(MonitorAndSpawnBonuses());
}

std::int32_t HeightBonusSpawnManager::GetCurrentBonusCount() const { return detail::CountActiveTagged(world(), kHeightBonusTag); }

sky::Routine HeightBonusSpawnManager::InitializeBonuses() {
  std::int32_t n = GetCurrentBonusCount();
  while (n < maxHeightBonuses) {
    SpawnHeightBonus();
    // Counts tries, not successes: a placement that found no room still uses up its turn, so the
    // loop ends in any case and the monitor makes up the shortfall.
    ++n;
    co_await sky::WaitForSeconds(0.1f);
  }
}

sky::Routine HeightBonusSpawnManager::MonitorAndSpawnBonuses() {
  for (;;) {
    std::int32_t c = GetCurrentBonusCount();
    // The run gets the gap seen at this look, such as 3 when 47 of 50 are there. It is not
    // awaited, so the looks go on while it works.
    if (c < maxHeightBonuses && !isSpawning) StartCoroutine(SpawnBonusesSequentially(maxHeightBonuses - c));
    co_await sky::WaitForSeconds(1.0f);
  }
}

sky::Routine HeightBonusSpawnManager::SpawnBonusesSequentially(std::int32_t count) {
  isSpawning = true;
  for (std::int32_t i = 0; i < count; ++i) {
    // The count may have changed during the wait, since the fill places bonuses too.
    if (GetCurrentBonusCount() >= maxHeightBonuses) break;
    SpawnHeightBonus();
    co_await sky::WaitForSeconds(GetRandomSpawnTime());
  }
  // Reached only after the last wait: a run of 3 with the default times holds the flag for 30 to
  // 90 s, and bonuses taken meanwhile wait for a later run.
  isSpawning = false;
}

void HeightBonusSpawnManager::SpawnHeightBonus() {
  if (!heightBonusTemplate || GetCurrentBonusCount() >= maxHeightBonuses) return;
  // The first valid spot wins. After 100 misses the method returns without placing anything, and a
  // missing point counts as a miss.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::optional<sky::Vec3> p = GetRandomSpawnPosition();
    if (!p || !IsPositionValid(*p)) continue;
    // Asked for only once the spot is settled, because TakeCollected removes the bonus from
    // collected_ and a failed try would lose it.
    sky::GameObject* reused = TakeCollected();
    sky::GameObject& bonus = reused ? *reused : world().Instantiate(*heightBonusTemplate, *p, sky::QuatIdentity());
    bonus.SetTag(kHeightBonusTag);
    if (reused) bonus.transform().SetPositionAndRotation(*p, sky::QuatIdentity());
    if (auto* c = bonus.GetComponent<HeightBonusController>()) {
      c->heightIncreaseM = GetWeightedRandomHeightIncrease();
      // Without this link the pickup would be destroyed when taken instead of coming back for
      // reuse.
      c->spawnManager = this;
      if (reused) {
        // Still true from the last pickup; left so, OnTriggerEnter would ignore every touch. The
        // colour also has to follow the newly drawn worth.
        c->isCollected = false;
        c->SetBonusColor();
      }
    }
    // Switched on last, so the bonus appears with its new place, worth and colour already set.
    if (reused) bonus.SetActive(true);
    ++spawned_;
    return;
  }
}

std::optional<sky::Vec3> HeightBonusSpawnManager::GetRandomSpawnPosition() {
  return detail::RandomPointOnPlanes(RandomFor(world(), kSpawnersStream), spawnPlanes, spawnHeightOffset, "HeightBonusSpawnManager");
}

bool HeightBonusSpawnManager::IsPositionValid(const sky::Vec3& p) const {
  // Height is left out of the distance. With the centre at x 0, z 0 and radius 4, a point at x 3,
  // z 2 is about 3.6 away and refused, while x 3, z 3 is about 4.2 away and passes.
  if (clearCentre && glm::distance(sky::Vec2(p.x, p.z), sky::Vec2(clearCentre->x, clearCentre->z)) < spawnClearRadius)
    return false;
  return detail::FarFromTagged(world(), kHeightBonusTag, p, minDistanceBetweenBonuses);
}

// Walks the running sum of the weights until it reaches the draw. With the default table a draw of
// 130 passes 70 and 120 and stops at 145, giving worth 3. The total is summed here, so the weights
// need not add up to 100.
float HeightBonusSpawnManager::GetWeightedRandomHeightIncrease() const {
  float total = 0;
  for (auto& [worth, weight] : heightProbabilities) total += weight;
  float r = RandomFor(world(), kSpawnersStream).Real(0, total);
  float running = 0;
  for (auto& [worth, weight] : heightProbabilities) {
    running += weight;
    if (running >= r) return worth;
  }
  // An empty table ends up here.
  return 1;
}

float HeightBonusSpawnManager::GetRandomSpawnTime() const { return RandomFor(world(), kSpawnersStream).Real(spawnTimeMin, spawnTimeMax); }

void HeightBonusSpawnManager::OnBonusCollected(sky::GameObject* collectedBonus) {
  if (!collectedBonus || collectedBonus->destroyRequested()) return;
  // TakeCollected hands out only bonuses that are switched off, so this has to happen for the
  // bonus to be reused.
  collectedBonus->SetActive(false);
  collected_.emplace_back(collectedBonus);
}

// Takes the latest collected first. Entries that are gone, about to be destroyed or switched on
// again are dropped for good, not put back.
sky::GameObject* HeightBonusSpawnManager::TakeCollected() {
  while (!collected_.empty()) {
    sky::GameObject* bonus = collected_.back().get();
    collected_.pop_back();
    if (bonus && !bonus->destroyRequested() && !bonus->activeSelf()) return bonus;
  }
  return nullptr;
}

// HeightBonusController ---------------------------------------------------------

sky::Color HeightBonusController::ColorForWorth(float h) {
  // Exact comparison works because float holds these whole numbers exactly; a worth of 1.5 would
  // come out white.
  if (h == 1) return {0.3f, 0.7f, 1.0f, 1};
  if (h == 2) return {1.0f, 0.92f, 0.016f, 1};
  if (h == 3) return {0.8f, 0.27f, 0.9f, 1};
  if (h == 5) return {1.0f, 0.5f, 0.0f, 1};
  if (h == 10) return {1.0f, 0.0f, 0.0f, 1};
  return sky::Color::White();
}

void HeightBonusController::Start() {
  gameManager = GameManager::Instance();
  if (!gameManager) sky::Log::Error("HeightBonusController: GameManager.Instance is null.");
  SetBonusColor();
}

void HeightBonusController::SetBonusColor() {
  auto* r = GetComponentInChildren<sky::MeshRenderer>(true);
  if (!r) {
    sky::Log::Warning("HeightBonusController: Renderer не найден.");
    // PlayPickupAnimation reads bonusColor too, so the flying icon turns white as well.
    bonusColor = sky::Color::White();
    return;
  }
  bonusColor = ColorForWorth(heightIncreaseM);
  sky::Material& m = r->material();  // this bonus's own copy
  m.SetColor("_Color", bonusColor);
  if (m.HasProperty("_EmissionColor")) m.SetColor("_EmissionColor", bonusColor * 0.45f);
  // The rest of the look (a second half, a halo) wears the same colour.
  gameObject().GetComponentsInChildren(renderers_, true);
  for (sky::MeshRenderer* other : renderers_) {
    if (other == r || other->gameObject().name() == "Shadow") continue;
    sky::Material& o = other->material();
    sky::Color c = bonusColor;
    // Each part keeps its own alpha, so a translucent halo stays translucent under the new colour.
    c.a = o.GetColor("_Color").a;
    o.SetColor("_Color", c);
    if (o.HasProperty("_EmissionColor")) o.SetColor("_EmissionColor", bonusColor * 0.3f);
  }
}

void HeightBonusController::OnTriggerEnter(sky::GameObject& other) {
  if (isCollected || !(other.CompareTag("Player") || other.CompareTag("Bot"))) return;
  // Set before any effect, so one placement pays out once however many characters touch it.
  isCollected = true;
  if (other.CompareTag("Player")) {
    if (gameManager) {
      gameManager->ApplyHeightBonus(heightIncreaseM * 100);
      LogHeightBonusAnalytics(heightIncreaseM * 100);
    } else {
      sky::Log::Error("HeightBonusController: GameManager is null.");
    }
    PlayPickupAnimation();
    ClimbStats::Of(world()).heightBonusesByPlayer++;
  } else {
    if (auto* bot = other.GetComponent<BotControllerBase>()) {
      bot->IncreaseMaxJumpHeight(heightIncreaseM);
      ClimbStats::Of(world()).heightBonusesByBots++;
    } else {
      sky::Log::Error("HeightBonusController: BotController не найден на объекте Bot.");
    }
  }
  if (spawnManager) {
    // Comes last because it switches this object off.
    spawnManager->OnBonusCollected(&gameObject());
  } else {
    sky::Log::Warning("HeightBonusController: SpawnManager не назначен.");
    world().Destroy(&gameObject());
  }
}

void HeightBonusController::PlayPickupAnimation() {
  if (!bonusAnimationUITemplate) {
    sky::Log::Error("HeightBonusController: шаблон анимации подбора (bonusAnimationUITemplate) не назначен.");
    return;
  }
  sky::GameObject* canvas = world().FindWithTag("GameCanvas");
  if (!canvas || !canvas->activeInHierarchy()) {
    sky::Log::Warning("HeightBonusController: Canvas с тегом 'GameCanvas' не найден или не активен в сцене.");
    return;
  }
  if (!canvas->GetComponent<sky::Canvas>()) {
    sky::Log::Error("HeightBonusController: Canvas компонент не найден на объекте с тегом 'GameCanvas'.");
    return;
  }
  // Created under the canvas rather than under the bonus, which is about to be switched off or
  // destroyed. The sound follows the checks above, so it plays only when an icon can be shown.
  auto& icon = world().Instantiate(*bonusAnimationUITemplate, canvas);
  icon.pulseColor = bonusColor;
  PlayCommonSound("HeightBonus");
  icon.PlayAnimation();
}

}  // namespace game
