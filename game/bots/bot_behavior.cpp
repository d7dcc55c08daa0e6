#include "game/bots/bot_behavior.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_random.h"

namespace game {

const char* BotStateName(BotState s) {
  switch (s) {
    case BotState::Idle: return "Idle";
    case BotState::InitialCollectingBonus: return "InitialCollectingBonus";
    case BotState::Climbing: return "Climbing";
    case BotState::CollectingBonus: return "CollectingBonus";
    case BotState::Stuck: return "Stuck";
  }
  return "Idle";
}

namespace {
bool Present(const sky::GameObject* go) { return go && !go->destroyRequested(); }
// A bonus still out there: a taken one is destroyed or put away inactive for reuse.
bool Live(const sky::GameObject* bonus) { return Present(bonus) && bonus->activeInHierarchy(); }
}  // namespace

// Measures -------------------------------------------------------------------------

float BotBehavior::GetDistance2D(const sky::Vec3& a, const sky::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

sky::Vec2 BotBehavior::GetMoveDirection(const sky::Vec3& target) const {
  sky::Vec3 d = target - transform().position();
  float len = glm::length(d);
  d = len > 1e-5f ? d / len : sky::Vec3(0);
  if (isAvoidingObstacle && !isJumping && NearGround()) {
    d += obstacleAvoidanceDirection;
    len = glm::length(d);
    d = len > 1e-5f ? d / len : sky::Vec3(0);
  }
  return {d.x, d.z};
}

float BotBehavior::GetGroundHeight() const {
  sky::RaycastHit hit;
  if (sky::Physics::Raycast(transform().position(), {0, -1, 0}, hit, 100)) return hit.point.y;
  return 0;
}

float BotBehavior::FloorHeight() const {
  // From a little above the feet, so the surface the bot stands on is found.
  sky::RaycastHit hit;
  if (sky::Physics::Raycast(transform().position() + sky::Vec3(0, 0.5f, 0), {0, -1, 0}, hit, 100.5f)) return hit.point.y;
  return 0;
}

float BotBehavior::StandingHeight() const {
  // In the air (thrown, jumping), a climb still starts from where it lands.
  const BotController* c = botController.get();
  return c && !c->isGrounded ? FloorHeight() : transform().position().y;
}

bool BotBehavior::NearGround() const { return std::fabs(transform().position().y - GetGroundHeight()) < 1; }

float BotBehavior::Reach() const {
  const BotController* c = botController.get();
  if (!c) return 0;
  const float reach = c->maxJumpHeight * static_cast<float>(c->maxJumpCount);
  return std::isfinite(reach) ? reach : 0.0f;
}

namespace {

// One airborne run of the body: the take-off speed, the gravity magnitude and
// the time between its jumps; nothing when it cannot jump.
struct Run {
  float height = 0, speed = 0, gravity = 0, interval = 0;
  int jumps = 0;
};

bool RunOf(const BotController* c, float jumpInterval, Run& r) {
  if (!c || c->maxJumpCount <= 0) return false;
  r.height = c->maxJumpHeight;
  r.gravity = std::fabs(c->gravity);
  r.jumps = c->maxJumpCount;
  r.interval = std::max(std::isfinite(jumpInterval) ? jumpInterval : 0.0f, c->jumpCooldown);
  if (!(r.height > 0) || !std::isfinite(r.height) || !(r.gravity > 0) || !std::isfinite(r.gravity) ||
      !std::isfinite(r.interval))
    return false;
  r.speed = std::sqrt(2 * r.gravity * r.height);
  return true;
}

// Height gained between two jumps of a run: the next jump leaves from there
// (and renews the upward speed); 0 when the body is back down by then.
float Gain(const Run& r) { return std::max(0.0f, r.speed * r.interval - 0.5f * r.gravity * r.interval * r.interval); }

}  // namespace

float BotBehavior::Lift() const {
  Run r;
  if (!RunOf(botController.get(), jumpInterval, r)) return 0;
  const float gain = Gain(r);
  // Landed before the next jump: every jump starts a new run from the ground.
  const float lift = gain > 0 ? r.height + static_cast<float>(r.jumps - 1) * gain : r.height;
  return std::isfinite(lift) ? lift : 0.0f;
}

float BotBehavior::RunTime() const {
  Run r;
  if (!RunOf(botController.get(), jumpInterval, r)) return 0;
  const float top = r.speed / r.gravity;
  const float t = Gain(r) > 0 ? static_cast<float>(r.jumps - 1) * r.interval + top : top;
  return std::isfinite(t) ? t : 0.0f;
}

std::int32_t BotBehavior::BonusesFor(float shortfall) const {
  const float step = jumpHeightIncreaseAmount;
  if (!(shortfall > 0) || !(step > 0) || !std::isfinite(step)) return 0;
  const double n = std::ceil(static_cast<double>(shortfall) / step);
  if (!(n < kMaxRequiredBonuses)) return kMaxRequiredBonuses;
  return static_cast<std::int32_t>(n);
}

sky::Vec2 BotBehavior::RotateVector(sky::Vec2 v, float degrees) {
  const float t = degrees * sky::kDeg2Rad;
  const float c = std::cos(t), s = std::sin(t);
  sky::Vec2 r(v.x * c - v.y * s, v.x * s + v.y * c);
  const float len = glm::length(r);
  return len > 1e-5f ? r / len : sky::Vec2(0);
}

// Targets ---------------------------------------------------------------------------

void BotBehavior::InitializeSkyscrapers() {
  skyscrapersToConquer.clear();
  for (sky::GameObject* b : world().FindGameObjectsWithTag(skyscraperTag)) skyscrapersToConquer.emplace_back(b);
  if (!skyscrapersToConquer.empty()) InitializeWaypoints();
}

void BotBehavior::OnRoofWin() {
  sky::GameObject* tower = targetSkyscraper.get();
  if (!Present(tower)) return;
  if (!IsConquered(tower)) conqueredSkyscrapers.emplace_back(tower);
  if (currentState == BotState::Climbing) currentWaypointIndex = static_cast<std::int32_t>(waypoints.size());
}

bool BotBehavior::IsConquered(const sky::GameObject* building) const {
  for (const auto& c : conqueredSkyscrapers)
    if (c.get() == building) return true;
  return false;
}

sky::GameObject* BotBehavior::SelectNextSkyscraper() const {
  const sky::Vec3 me = transform().position();
  sky::GameObject* best = nullptr;
  float bestDistance = 0;
  for (const auto& ref : skyscrapersToConquer) {
    sky::GameObject* b = ref.get();
    if (!Present(b) || IsConquered(b)) continue;
    const float d = glm::length(b->transform().position() - me);
    if (!best || d < bestDistance) best = b, bestDistance = d;  // ties: the earlier one
  }
  return best;
}

namespace {
void CollectWaypoints(sky::GameObject& go, const std::string& tag, std::vector<sky::Ref<sky::GameObject>>& out) {
  if (!go.activeInHierarchy()) return;
  if (go.CompareTag(tag) && !go.destroyRequested()) out.emplace_back(&go);
  for (sky::Transform* c : go.transform().children()) CollectWaypoints(c->gameObject(), tag, out);
}
}  // namespace

std::vector<sky::Ref<sky::GameObject>> BotBehavior::GetSortedWaypoints(sky::GameObject& building) const {
  std::vector<sky::Ref<sky::GameObject>> out;
  GetSortedWaypoints(building, out);
  return out;
}

void BotBehavior::GetSortedWaypoints(sky::GameObject& building, std::vector<sky::Ref<sky::GameObject>>& out) const {
  out.clear();
  CollectWaypoints(building, waypointTag, out);
  // Lowest first, ties in hierarchy order: a stable insertion sort (a
  // building has a handful; std::stable_sort would take a buffer from the heap).
  for (std::size_t i = 1; i < out.size(); ++i)
    for (std::size_t j = i; j > 0 && out[j]->transform().position().y < out[j - 1]->transform().position().y; --j)
      std::swap(out[j], out[j - 1]);
}

void BotBehavior::InitializeWaypoints() {
  // Forgotten buildings (destroyed) drop out; the conquered set stays within the list.
  std::erase_if(skyscrapersToConquer, [](const sky::Ref<sky::GameObject>& r) { return !Present(r.get()); });
  std::erase_if(conqueredSkyscrapers, [](const sky::Ref<sky::GameObject>& r) { return !Present(r.get()); });
  // Each building at most once: room for all of them, so a roof won later adds no storage.
  conqueredSkyscrapers.reserve(skyscrapersToConquer.size());
  bool restarted = false;
  while (!skyscrapersToConquer.empty()) {
    sky::GameObject* next = SelectNextSkyscraper();
    if (!next) {
      // Every building is conquered: a new pass, but only one per search, so
      // a city without a single active waypoint ends the search.
      if (restarted) break;
      restarted = true;
      conqueredSkyscrapers.clear();
      continue;
    }
    targetSkyscraper = next;
    GetSortedWaypoints(*next, waypoints);
    climbFloor_ = -INFINITY;  // set when its first waypoint is approached
    if (!waypoints.empty()) {
      currentWaypointIndex = 0;
      currentState = BotState::Climbing;
      return;
    }
    conqueredSkyscrapers.emplace_back(next);
  }
  targetSkyscraper = nullptr;
  waypoints.clear();
  currentWaypointIndex = 0;
  currentState = BotState::Idle;
}

bool BotBehavior::CanReachBonus(const sky::GameObject& bonus) const { return CanReachBonus(bonus, FloorHeight()); }

bool BotBehavior::CanReachBonus(const sky::GameObject& bonus, float floor) const {
  if (!Live(&bonus)) return false;
  const sky::Vec3 at = bonus.transform().position();
  float surface = at.y;
  if (sky::NavMesh::available()) {
    sky::NavMeshHit hit;
    if (!sky::NavMesh::SamplePosition(at, hit, kBonusSurfaceSearch)) return false;  // on nothing one can walk on
    surface = hit.position.y;
  } else {
    surface -= kBonusSurfaceSearch;  // no mesh: the bonus hovers over its surface
  }
  // The walk never jumps: its own level, or below. Up on a balcony of its
  // climb, a walk down would lose the climb: that balcony only.
  if (currentWaypointIndex > 0) return std::fabs(surface - floor) <= kStepUp;
  return surface <= floor + kStepUp;
}

bool BotBehavior::AtBonus(const sky::GameObject& bonus) const {
  const sky::Vec3 me = transform().position(), at = bonus.transform().position();
  if (GetDistance2D(me, at) > bonusReachThreshold) return false;
  float top = 2;  // the body's height over its feet
  if (const BotController* c = botController.get(); c && c->characterController) {
    const sky::CharacterController& cc = *c->characterController;
    top = cc.center.y + cc.height * 0.5f;
  }
  return at.y >= me.y && at.y <= me.y + top;
}

std::int32_t BotBehavior::FirstWaypointAbove(float feet) const {
  const auto n = static_cast<std::int32_t>(waypoints.size());
  for (std::int32_t i = 0; i < n; ++i) {
    const sky::GameObject* wp = waypoints[static_cast<std::size_t>(i)].get();
    if (Present(wp) && wp->transform().position().y > feet + kStepUp) return i;
  }
  return n;
}

sky::GameObject* BotBehavior::FindRandomBonus(bool* anyThere) const {
  std::vector<sky::GameObject*>& bonuses = bonusScratch_;
  world().FindGameObjectsWithTag(bonusTag, bonuses);
  std::erase_if(bonuses, [](sky::GameObject* b) { return b->destroyRequested(); });
  if (anyThere) *anyThere = !bonuses.empty();
  const float floor = FloorHeight();
  std::erase_if(bonuses, [this, floor](sky::GameObject* b) { return !CanReachBonus(*b, floor); });
  if (bonuses.empty()) return nullptr;
  sky::GameObject* pick = bonuses[static_cast<std::size_t>(BotRandom::Of(world()).Int(0, static_cast<int>(bonuses.size()) - 1))];
  bonuses.clear();
  return pick;
}

sky::GameObject* BotBehavior::CurrentWaypoint() const {
  if (currentWaypointIndex < 0 || currentWaypointIndex >= static_cast<std::int32_t>(waypoints.size())) return nullptr;
  sky::GameObject* wp = waypoints[static_cast<std::size_t>(currentWaypointIndex)].get();
  return Present(wp) ? wp : nullptr;
}

void BotBehavior::RecalculateRequiredBonuses() {
  if (currentWaypointIndex >= static_cast<std::int32_t>(waypoints.size()) || currentWaypointIndex < 0) return;
  sky::GameObject* wp = CurrentWaypoint();
  if (!wp) return;
  const float rise = wp->transform().position().y - StandingHeight();
  const float reach = Lift();
  if (reach >= rise) {
    requiredBonusesPerWaypoint = 0;
    return;
  }
  requiredBonusesPerWaypoint = std::max(0, BonusesFor(rise - reach) - collectedBonuses);
}

// Start-up --------------------------------------------------------------------------

void BotBehavior::Start() {
  botController = GetComponent<BotController>();
  if (!botController) {
    sky::Log::Error("[" + name() + "] Компонент BotController не найден на объекте!");
    return;
  }
  InitializeSkyscrapers();
  currentState = BotState::InitialCollectingBonus;
  StartCoroutine(FSM());
  StartCoroutine(CheckIfStuck());
  StartCoroutine(RandomStopRoutine());
  StartCoroutine(IncreaseJumpHeightOverTime());
  StartCoroutine(IncreaseJumpCountOverTime());
  StartCoroutine(ObstacleCheck());
}

// States ----------------------------------------------------------------------------

sky::Routine BotBehavior::FSM() {
  for (;;) {
    switch (currentState) {
      case BotState::Idle: co_await sky::NextFrame(); break;
      case BotState::InitialCollectingBonus: co_await InitialCollectingBonusState(); break;
      case BotState::Climbing: co_await ClimbingState(); break;
      case BotState::CollectingBonus: co_await CollectingBonusState(); break;
      case BotState::Stuck: currentState = BotState::CollectingBonus; break;
    }
    co_await sky::NextFrame();
  }
}

sky::Routine BotBehavior::InitialCollectingBonusState() {
  requiredBonusesPerWaypoint = BotRandom::Of(world()).Int(initialBonusMin, initialBonusMax);
  collectedBonuses = 0;
  co_await CollectBonuses();
}

sky::Routine BotBehavior::CollectingBonusState() { co_await CollectBonuses(); }

sky::Routine BotBehavior::CollectBonuses() {
  while (collectedBonuses < requiredBonusesPerWaypoint) {
    bool anyThere = false;
    sky::GameObject* bonus = FindRandomBonus(&anyThere);
    if (!bonus) {
      // None it can walk to: climb on if its jumps already clear the waypoint,
      // else look again. With bonuses elsewhere it waits where it stands (on
      // its balcony, say) while its jumps grow, not thrown about as stuck.
      if (sky::GameObject* wp = CurrentWaypoint(); wp && Lift() >= wp->transform().position().y - StandingHeight())
        break;
      // (Up on anything else, 1.5 units over the street, it has no business
      // there: the stuck check may throw it down.)
      if (anyThere && (currentWaypointIndex > 0 || StandingHeight() < kFallDrop)) {
        if (BotController* body = botController.get()) body->ClearAIMoveDirection();
        waitingForReach_ = true;
      }
      co_await sky::WaitForSeconds(2);
      waitingForReach_ = false;
      continue;
    }
    co_await MoveToTarget(bonus);
    if (visited_) collectedBonuses += 1;
    RecalculateRequiredBonuses();
  }
  currentState = BotState::Climbing;
}

sky::Routine BotBehavior::MoveToTarget(sky::Ref<sky::GameObject> target) {
  visited_ = false;
  BotController* body = botController.get();
  const std::int32_t takenBefore = body ? body->bonusesTaken : 0;
  // A walk that takes far longer than its way needs (something in the way the
  // safeguards cannot get round) is given up.
  double giveUpAt = world().time().time + 20;  // room for a random stop
  if (body && target && body->moveSpeed > 0)
    giveUpAt += 2 * GetDistance2D(transform().position(), target->transform().position()) / body->moveSpeed;
  bool arrived = false;
  for (;;) {
    sky::GameObject* t = target.get();
    // Taken by anyone, or gone with the scene: the walk ends.
    if (!Live(t) || !body) break;
    if (AtBonus(*t)) {
      arrived = true;
      break;
    }
    // Over or under it: a walk, which never jumps, gets no nearer.
    if (GetDistance2D(transform().position(), t->transform().position()) <= bonusReachThreshold) break;
    if (currentState != BotState::InitialCollectingBonus && currentState != BotState::CollectingBonus) break;
    if (world().time().time >= giveUpAt) break;
    if (!isRandomlyStopped) body->SetAIMoveDirection(GetMoveDirection(t->transform().position()));
    co_await sky::NextFrame();
    body = botController.get();
  }
  if (body) body->ClearAIMoveDirection();
  // One frame for the bonus's trigger to answer the last step (and no walk
  // ends in the frame it began).
  co_await sky::NextFrame();
  body = botController.get();
  visited_ = arrived || (body && body->bonusesTaken != takenBefore);
}

sky::Routine BotBehavior::ClimbingState() {
  if (waypoints.empty()) {
    InitializeWaypoints();
    if (waypoints.empty()) co_return;  // Idle: no building to climb
  }
  while (currentWaypointIndex < static_cast<std::int32_t>(waypoints.size()) && currentState == BotState::Climbing) {
    currentJumpAttempts = 0;
    collectedBonuses = 0;
    sky::Ref<sky::GameObject> waypoint = CurrentWaypoint();
    if (!waypoint) {  // destroyed under the bot: the next one
      ++currentWaypointIndex;
      continue;
    }
    BotController* body = botController.get();
    if (!body) co_return;
    if (currentWaypointIndex == 0) climbFloor_ = FloorHeight();
    // Down from the balcony it stood on (pushed while standing): a fall.
    if (body->isGrounded && transform().position().y < climbFloor_ - kFallDrop) {
      AfterAFall();
      co_return;
    }
    const float rise = waypoint->transform().position().y - StandingHeight();
    const float reach = Lift();
    if (reach < rise) {
      const std::int32_t needed = BonusesFor(rise - reach);
      if (needed > 0) {
        requiredBonusesPerWaypoint = needed;
        currentState = BotState::CollectingBonus;
        co_return;
      }
      requiredBonusesPerWaypoint = 0;  // no step to count bonuses by: try anyway
    }
    float before = INFINITY;  // the distance a frame ago
    const std::int32_t approaching = currentWaypointIndex;
    while (waypoint && GetDistance2D(transform().position(), waypoint->transform().position()) > waypointReachThreshold &&
           currentState == BotState::Climbing && currentWaypointIndex == approaching) {
      const sky::Vec3 at = waypoint->transform().position();
      if (!isRandomlyStopped) body->SetAIMoveDirection(GetMoveDirection(at));
      const float distance = GetDistance2D(transform().position(), at);
      if (distance <= jumpTriggerDistance2D && !isJumping && !isRandomlyStopped) {
        if (body->currentJumpCount > 0) {
          // On a run: its next jump, a jump interval after the last, is part of
          // the same attempt; none once it is above the waypoint.
          if (body->currentJumpCount < body->maxJumpCount && transform().position().y < at.y)
            StartCoroutine(JumpRoutine());
        } else if (!body->isGrounded || before - distance <= 0.5f * body->moveSpeed * sky::Time::deltaTime() ||
                   distance <= body->moveSpeed * RunTime()) {
          // A take-off: off its balcony's edge, held up by a wall (getting
          // nearer at less than half its pace), or near enough to be at the
          // waypoint by the top of the run.
          if (currentJumpAttempts >= maxJumpAttemptsPerWaypoint) {
            body->ClearAIMoveDirection();
            requiredBonusesPerWaypoint = std::max(requiredBonusesPerWaypoint, 1);
            currentState = BotState::CollectingBonus;
            co_return;
          }
          StartCoroutine(JumpRoutine());
          ++currentJumpAttempts;
        }
      }
      before = distance;
      co_await sky::NextFrame();
      if (!botController) co_return;
      if (currentWaypointIndex != approaching) break;
      if (!waypoint || waypoint->destroyRequested()) break;
      if (GetDistance2D(transform().position(), waypoint->transform().position()) > distance + 1) {
        body->ClearAIMoveDirection();
        requiredBonusesPerWaypoint = std::max(requiredBonusesPerWaypoint, 1);
        currentState = BotState::CollectingBonus;
        co_return;
      }
      if (body->isGrounded && transform().position().y < climbFloor_ - kFallDrop) {
        AfterAFall();
        co_return;
      }
    }
    if (currentState != BotState::Climbing) co_return;
    if (currentWaypointIndex != approaching) continue;  // a roof win ended the climb
    if (!waypoint || waypoint->destroyRequested()) {
      body->ClearAIMoveDirection();
      ++currentWaypointIndex;
      continue;
    }
    const sky::Vec3 wp = waypoint->transform().position();
    sky::Vec3 p = transform().position();
    transform().SetPosition({wp.x, p.y, wp.z});
    body->ClearAIMoveDirection();
    // Reached in the air above its balcony: it lands first, then stands its second.
    for (double landBy = world().time().time + 5; !body->isGrounded && world().time().time < landBy;) {
      co_await sky::NextFrame();
      body = botController.get();
      if (!body) co_return;
    }
    co_await sky::WaitForSeconds(1);
    climbFloor_ = FloorHeight();  // the balcony it now stands on
    ++currentWaypointIndex;
  }
  if (currentState != BotState::Climbing) co_return;
  if (sky::GameObject* done = targetSkyscraper.get(); Present(done)) {
    if (!IsConquered(done)) conqueredSkyscrapers.emplace_back(done);
    co_await sky::WaitForSeconds(3);
  }
  InitializeWaypoints();
  if (currentState == BotState::Idle) co_return;
  requiredBonusesPerWaypoint = BotRandom::Of(world()).Int(initialBonusMin, initialBonusMax);
  currentState = BotState::CollectingBonus;
}

void BotBehavior::AfterAFall() {
  if (BotController* body = botController.get()) body->ClearAIMoveDirection();
  const float feet = transform().position().y;
  currentWaypointIndex = std::min(currentWaypointIndex, FirstWaypointAbove(feet));
  climbFloor_ = FloorHeight();
  requiredBonusesPerWaypoint = std::max(requiredBonusesPerWaypoint, 1);
  currentState = BotState::CollectingBonus;
}

sky::Routine BotBehavior::JumpRoutine() {
  if (BotController* body = botController.get()) body->Jump();  // refused or not, the attempt counts
  isJumping = true;
  co_await sky::WaitForSeconds(jumpInterval);
  isJumping = false;
}

sky::Routine BotBehavior::IncreaseJumpHeightOverTime() {
  for (;;) {
    co_await sky::WaitForSeconds(jumpHeightIncreaseInterval);
    if (BotController* body = botController.get()) {
      body->maxJumpHeight += jumpHeightIncreaseAmount;
      body->UpdateJumpHeightUI();
    }
  }
}

sky::Routine BotBehavior::IncreaseJumpCountOverTime() {
  for (;;) {
    co_await sky::WaitForSeconds(jumpCountIncreaseInterval);
    if (BotController* body = botController.get()) {
      body->maxJumpCount += jumpCountIncreaseAmount;
      body->UpdateJumpCountUI();
    }
  }
}

}  // namespace game
