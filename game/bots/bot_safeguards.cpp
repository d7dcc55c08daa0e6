// BotBehavior's safeguards: the stuck check and its recovery, the random stops
// and the obstacle check with its avoidance (see bot_behavior.h).
#include <cmath>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics.h"
#include "game/bots/bot_behavior.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_random.h"

namespace game {

void BotBehavior::OnEnable() {
  // Bots are never steered by an agent: the mesh only answers nearest-point queries.
  if (auto* agent = GetComponent<sky::NavMeshAgent>()) agent->SetEnabled(false);
}

// Compares the distance covered between checks with half of what walking would cover: 5 x 0.2 x
// 0.5 = 0.5 units by default. The threshold is worked out once, so later changes to moveSpeed do
// not move it.
sky::Routine BotBehavior::CheckIfStuck() {
  previousPosition = transform().position();
  requiredMovement = moveSpeed * stuckCheckInterval * 0.5f;
  std::int32_t lastWaypoint = -1;
  for (;;) {
    co_await sky::WaitForSeconds(stuckCheckInterval);
    // previousPosition is left alone here, so the first comparison afterwards can measure from
    // before the pause.
    if (isJumping || isRecovering || waitingForReach_) continue;
    const sky::Vec3 p = transform().position();
    if (currentState == BotState::Climbing && currentWaypointIndex != lastWaypoint) {
      // Just off to a new waypoint (from standing at the last one): it has
      // had no time to move yet.
      lastWaypoint = currentWaypointIndex;
      previousPosition = p;
      continue;
    }
    if (currentState == BotState::Climbing) {
      if (sky::GameObject* wp = CurrentWaypoint();
          wp && GetDistance2D(p, wp->transform().position()) <= 2 * waypointReachThreshold) {
        previousPosition = p;  // standing at its waypoint is not being stuck
        continue;
      }
    }
    if (glm::length(p - previousPosition) < requiredMovement) {
      Recover();  // previousPosition stays: the next test compares with before the recovery
      continue;
    }
    previousPosition = p;
  }
}

void BotBehavior::Recover() {
  BotController* body = botController.get();
  if (!body) return;
  sky::Vec2 dir = body->AIMoveDirection();
  // A standing bot has no direction to turn, and a turned zero vector stays zero, so it gets a
  // random one first.
  if (glm::dot(dir, dir) < 1e-10f) {
    const float a = BotRandom::Of(world()).Real(-1, 1);
    const float b = BotRandom::Of(world()).Real(-1, 1);
    dir = sky::Vec2(a, b);
    const float len = glm::length(dir);
    dir = len > 1e-5f ? dir / len : sky::Vec2(0);
  }
  dir = RotateVector(dir, BotRandom::Of(world()).Real(minRecoveryAngle, maxRecoveryAngle));
  body->SetAIMoveDirection(dir);
  body->Jump();
  // Set even when Jump refused: it holds off the stuck and obstacle checks until RecoveryRoutine
  // clears it, so recoveries do not pile up.
  isJumping = true;
  StartCoroutine(RecoveryRoutine());
}

sky::Routine BotBehavior::RecoveryRoutine() {
  isRecovering = true;
  co_await sky::WaitForSeconds(stuckRecoveryTime);
  isJumping = false;
  isRecovering = false;
}

sky::Routine BotBehavior::RandomStopRoutine() {
  for (;;) {
    co_await sky::WaitForSeconds(BotRandom::Of(world()).Real(randomStopIntervalMin, randomStopIntervalMax));
    // No stop begins during a climb; a fresh interval is drawn instead.
    if (currentState == BotState::Climbing) continue;
    isRandomlyStopped = true;
    // Halts the body at once; the flag lasts for the whole stop, and no direction is restored here
    // afterwards.
    if (BotController* body = botController.get()) body->ClearAIMoveDirection();
    co_await sky::WaitForSeconds(BotRandom::Of(world()).Real(randomStopDurationMin, randomStopDurationMax));
    isRandomlyStopped = false;
  }
}

sky::Routine BotBehavior::ObstacleCheck() {
  for (;;) {
    co_await sky::WaitForSeconds(0.1f);
    BotController* body = botController.get();
    if (!body) continue;
    const sky::Vec2 dir = body->AIMoveDirection();
    if (glm::dot(dir, dir) < 1e-10f || isJumping || !NearGround()) {
      isAvoidingObstacle = false;
      continue;
    }
    sky::RaycastHit hit;
    if (!sky::Physics::Raycast(transform().position(), {dir.x, 0, dir.y}, hit, obstacleCheckDistance)) {
      isAvoidingObstacle = false;
      continue;
    }
    sky::GameObject* other = hit.gameObject();
    // Leaves isAvoidingObstacle as it is: a bonus or waypoint ahead neither starts an avoidance
    // nor ends one under way.
    if (other && (other->CompareTag(bonusTag) || other->CompareTag(waypointTag))) continue;
    FindAvoidancePath(hit.point);
  }
}

void BotBehavior::FindAvoidancePath(const sky::Vec3& hitPoint) {
  // Keeps the chosen side while the avoidance lasts, so repeated hits neither flip it nor start
  // another timer.
  if (isAvoidingObstacle) return;
  const sky::Vec3 me = transform().position();
  sky::Vec3 d = hitPoint - me;
  const float len = glm::length(d);
  d = len > 1e-5f ? d / len : sky::Vec3(0);
  // The direction to the hit turned a quarter circle: (0, 0, 1) gives (1, 0, 0), so the first
  // sample lies 3 units to that side. The other side is sampled only when this one finds no mesh.
  const sky::Vec3 p(d.z, 0, -d.x);
  const float r = obstacleAvoidanceRadius;
  sky::NavMeshHit found;
  const bool right = sky::NavMesh::SamplePosition(me + p * r, found, r);
  const bool left = !right && sky::NavMesh::SamplePosition(me - p * r, found, r);
  // With no mesh on either side the steering stays as it is, and ObstacleCheck looks again 0.1 s
  // later.
  if (!right && !left) return;
  obstacleAvoidanceDirection = right ? p : -p;
  isAvoidingObstacle = true;
  StartCoroutine(ClearAvoidanceAfterDelay());
}

sky::Routine BotBehavior::ClearAvoidanceAfterDelay() {
  co_await sky::WaitForSeconds(1);
  isAvoidingObstacle = false;
}

}  // namespace game
