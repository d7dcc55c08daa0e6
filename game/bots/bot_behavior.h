#pragma once
// A bot's decisions: it picks the nearest skyscraper it has not climbed in this
// pass, walks that building's waypoints lowest first and jumps near each, and
// goes collecting height bonuses when its reach (jump height x jump count, in
// world units) is short of the next waypoint or its attempts run out. It never
// moves the bot itself: it steers and jumps its BotController.
//
//   States: Idle, InitialCollectingBonus (1..5 bonus visits, fewer once the
//   reach suffices), Climbing, CollectingBonus (ceil(shortfall / 0.5) visits),
//   Stuck (turns into CollectingBonus). A waypoint counts as reached within
//   0.5 units horizontally, at any height; the bot is then put on its x and z,
//   stands 1 s and heads for the next. A bot climbs toward a waypoint only when
//   one airborne run of its jumps lifts it that high (Lift(): the jumps follow
//   each other a jump interval apart, so a tall jump is cut short by the next);
//   otherwise it collects bonuses first. A run is one jump attempt, started on
//   the ground within 10 units horizontally and near enough that the bot is at
//   the waypoint by the top of the run (or at once when it walks off its
//   balcony or a wall holds it up); its further jumps follow one a second
//   while it is below the waypoint. 3 attempts per waypoint. Reached in the
//   air, it lands before its second's stand; the stuck check leaves it alone
//   in its first check after a new waypoint.
//   A horizontal distance that grows by more than 1 unit in a frame (a push,
//   the roof's teleport) or a landing below the balcony it started from (a
//   fall) sends it collecting at least one bonus; after a fall it climbs again
//   from the lowest waypoint above it. After a building: 3 s, the next
//   building, 1..5 bonus visits. Growth: +0.5 units of jump height every 10 s,
//   +1 jump every 60 s.
//
// Bonuses: a bot only goes for a bonus it can walk to (the walk never jumps):
// one on a walkable surface (the navigation mesh's nearest point within 2
// units; without a mesh, 2 units under the bonus) no more than a step above
// the surface under the bot; up on a balcony of its climb (past its first
// waypoint), only that balcony's. With none such it goes on climbing once its
// lift clears the waypoint, else waits where it stands (in the street or on
// its climb) and looks again every 2 s while its jumps grow (with no bonus
// anywhere it waits as before, and the stuck check throws it about). A walk that takes
// far longer than its distance needs ends. Rises are measured from where the
// bot stands, or from where it will land when it is in the air.
// A walk counts as a visit only when it gets the bot to its bonus: the bot
// entered a height bonus on the way, or it stands within bonusReachThreshold
// of the bonus horizontally with the bonus between its feet and the top of its
// body. A bonus taken by someone else (destroyed or put away inactive), one it
// stands over or under, or a walk given up counts nothing; the bot draws
// again. Every walk lasts at least one frame, so no draw starts two in a frame.
//
// Safeguards (bot_safeguards.cpp), beside the states:
//   stuck check every 0.2 s: less than moveSpeed x 0.2 x 0.5 units moved (and
//   not standing within 1 unit of its waypoint) -> a jump along its direction
//   turned by 60..120 degrees, 2 s of recovery; random stops of 1..10 s every
//   20..30 s while not climbing; obstacle check every 0.1 s: a 2-unit ray along
//   the walking direction, near the ground only; on a hit (not a bonus or a
//   waypoint) a sideways direction that the navigation mesh confirms within
//   3 units is blended into the steering for up to 1 s.
//
// What it does where the plain rules would fail:
//   - a pass that finds no building with an active waypoint leaves the bot Idle
//     (no endless search); destroyed buildings and waypoints read as absent
//     and are skipped; a building destroyed mid-climb still leads to the next;
//   - a jump-height step of 0 or less (or not finite) divides nothing: no more
//     bonuses are asked for and the bot goes on climbing;
//   - a reach that is not a number counts as 0, and bonus counts are capped,
//     so no arithmetic on NaN or infinity reaches an integer.
// Every routine belongs to this component and ends with it.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace game {

class BotController;

enum class BotState : std::int32_t { Idle = 0, InitialCollectingBonus = 1, Climbing = 2, CollectingBonus = 3, Stuck = 4 };
const char* BotStateName(BotState s);

class BotBehavior : public sky::Component {
 public:
  // Most bonus visits one shortfall asks for (a safe integer for any reach).
  static constexpr std::int32_t kMaxRequiredBonuses = 1000;
  // A surface this much above the ground under the bot is still its own level.
  static constexpr float kStepUp = 1.0f;
  // How far from a bonus the walkable surface it stands on is looked for.
  static constexpr float kBonusSurfaceSearch = 2.0f;
  // Landing this much below the balcony an approach started from is a fall.
  static constexpr float kFallDrop = 1.5f;

  std::string skyscraperTag = "Skyscraper";
  std::string waypointTag = "Waypoint";
  std::string bonusTag = "HeightBonus";
  float moveSpeed = 5;
  float jumpTriggerDistance2D = 10;
  float jumpInterval = 1;
  float waypointReachThreshold = 0.5f;
  float bonusReachThreshold = 1;
  std::int32_t requiredBonusesPerWaypoint = 3;
  std::int32_t maxJumpAttemptsPerWaypoint = 3;
  float stuckRecoveryTime = 2;
  float stuckCheckInterval = 0.2f;
  float minRecoveryAngle = 60;
  float maxRecoveryAngle = 120;
  float randomStopIntervalMin = 20;
  float randomStopIntervalMax = 30;
  float randomStopDurationMin = 1;
  float randomStopDurationMax = 10;
  float jumpHeightIncreaseInterval = 10;
  float jumpHeightIncreaseAmount = 0.5f;
  float jumpCountIncreaseInterval = 60;
  std::int32_t jumpCountIncreaseAmount = 1;
  std::int32_t initialBonusMin = 1;
  std::int32_t initialBonusMax = 5;
  sky::Ref<BotController> botController;
  BotState currentState = BotState::Idle;
  sky::Ref<sky::GameObject> targetSkyscraper;
  std::vector<sky::Ref<sky::GameObject>> waypoints;
  std::int32_t currentWaypointIndex = 0;
  std::int32_t currentJumpAttempts = 0;
  std::int32_t collectedBonuses = 0;
  bool isJumping = false;
  bool isRecovering = false;
  bool isRandomlyStopped = false;
  std::vector<sky::Ref<sky::GameObject>> skyscrapersToConquer;
  std::vector<sky::Ref<sky::GameObject>> conqueredSkyscrapers;  // a set: each building once
  float obstacleCheckDistance = 2;
  float obstacleAvoidanceRadius = 3;
  sky::Vec3 obstacleAvoidanceDirection{0};
  bool isAvoidingObstacle = false;

  // Measures (x of a 2D direction is world x, y is world z).
  static float GetDistance2D(const sky::Vec3& a, const sky::Vec3& b);
  sky::Vec2 GetMoveDirection(const sky::Vec3& target) const;
  float GetGroundHeight() const;
  bool NearGround() const;
  // jump height x jump count of the body, 0 when it is not a finite number.
  float Reach() const;
  // The height one airborne run of all the body's jumps lifts its feet, with
  // the jumps jumpInterval apart (at least the body's cooldown); 0 when the
  // body cannot jump. Equals Reach() for one jump.
  float Lift() const;
  // Seconds from the run's take-off to the top of its last jump.
  float RunTime() const;
  // A bonus the bot can walk to from where it stands (see above).
  bool CanReachBonus(const sky::GameObject& bonus) const;
  // The bot is at the bonus: near enough horizontally, on the bonus's level.
  bool AtBonus(const sky::GameObject& bonus) const;
  // The lowest waypoint more than a step above the bot's feet (after a fall).
  std::int32_t FirstWaypointAbove(float feet) const;
  // Bonus visits that make up a shortfall of `rise - reach` (0 when none is
  // needed or the jump-height step cannot divide it).
  std::int32_t BonusesFor(float shortfall) const;
  static sky::Vec2 RotateVector(sky::Vec2 v, float degrees);

  void InitializeSkyscrapers();
  void InitializeWaypoints();
  sky::GameObject* SelectNextSkyscraper() const;
  std::vector<sky::Ref<sky::GameObject>> GetSortedWaypoints(sky::GameObject& building) const;
  // The same list into `out` (cleared first; its storage is reused).
  void GetSortedWaypoints(sky::GameObject& building, std::vector<sky::Ref<sky::GameObject>>& out) const;
  // A bonus it can walk to, drawn at random; `anyThere` tells whether any bonus exists.
  sky::GameObject* FindRandomBonus(bool* anyThere = nullptr) const;
  void RecalculateRequiredBonuses();
  bool IsConquered(const sky::GameObject* building) const;
  // A roof win while climbing: the target tower is conquered and the climb ends
  // (the next building is chosen as after its last waypoint).
  void OnRoofWin();

  // The stuck test's own values.
  sky::Vec3 previousPosition{0};
  float requiredMovement = 0;

  void OnEnable() override;
  void Start() override;

 private:
  sky::Routine FSM();
  sky::Routine InitialCollectingBonusState();
  sky::Routine CollectingBonusState();
  sky::Routine CollectBonuses();
  sky::Routine MoveToTarget(sky::Ref<sky::GameObject> target);
  sky::Routine ClimbingState();
  sky::Routine JumpRoutine();

  // FindRandomBonus's list, kept between calls so a choice takes nothing from the heap.
  mutable std::vector<sky::GameObject*> bonusScratch_;
  sky::Routine IncreaseJumpHeightOverTime();
  sky::Routine IncreaseJumpCountOverTime();
  // Safeguards.
  sky::Routine CheckIfStuck();
  sky::Routine RecoveryRoutine();
  sky::Routine RandomStopRoutine();
  sky::Routine ObstacleCheck();
  sky::Routine ClearAvoidanceAfterDelay();
  void Recover();
  void FindAvoidancePath(const sky::Vec3& hitPoint);
  sky::GameObject* CurrentWaypoint() const;
  // Landed below the balcony it climbed from: collect, then climb again from
  // the lowest waypoint above it.
  void AfterAFall();
  // The surface under the bot's feet (the one it stands on), 0 over nothing.
  float FloorHeight() const;
  bool CanReachBonus(const sky::GameObject& bonus, float floor) const;
  // Its feet on the ground, else the surface it will land on.
  float StandingHeight() const;
  // Waiting for its jumps to grow, with bonuses only out of its walk.
  bool waitingForReach_ = false;
  // The last walk to a bonus got the bot there (MoveToTarget's answer).
  bool visited_ = false;
  // The floor the climb to the current waypoint started from.
  float climbFloor_ = -INFINITY;
};

}  // namespace game
