/*
 * Carries out what a bot's behaviour asks for and gives the bot its identity at start-up. Steering
 * calls store a unit direction in aiMoveDirection and Jump stores an upward speed in velocity.y;
 * neither moves anything. Update then turns both into one displacement for the character
 * controller and shows the animator the state that step used. Awake must run first, as it finds
 * the components these steps work on.
 */
#include "game/bots/bot_controller.h"

#include "game/bots/bot_behavior.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/bots/bot_parts.h"
#include "game/bots/bot_random.h"

namespace game {
namespace {

constexpr std::size_t kMaxNameLength = 16;

bool Finite(sky::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Int includes both ends, hence size() - 1. The list must not be empty, or the range would become
// 0..-1.
const std::string& Pick(BotRandom& rng, const std::vector<std::string>& list) {
  return list[static_cast<std::size_t>(rng.Int(0, static_cast<int>(list.size()) - 1))];
}

}  // namespace

void BotController::Awake() {
  BotRoster::Of(world()).bots_.push_back(this);
  characterController = GetComponent<sky::CharacterController>();
  velocity = sky::Vec3(0);
  botAnimator = GetComponent<BotAnimator>();
  if (!botAnimator) sky::Log::Error("BotController: BotAnimator component not found on the object.");
  // Comes before the rebirth count because both draw from one stream: swapped, the same seed would
  // give other names and counts. With a label unassigned no name is drawn.
  InitializeUI();
  AssignRandomRebirthCount();
}

void BotController::OnDestroy(bool sceneUnloading) {
  (void)sceneUnloading;
  // Without this the roster would keep a dangling pointer. FindSystem may find no roster, hence
  // the test; erasing by value leaves the other bots in creation order.
  if (BotRoster* roster = world().FindSystem<BotRoster>()) std::erase(roster->bots_, this);
}

void BotController::InitializeUI() {
  if (!botNameText || !maxJumpCountText || !maxJumpHeightText) {
    sky::Log::Error("BotController: Не все UI элементы назначены в инспекторе.");
    return;
  }
  randomName = GenerateRandomName();
  botNameText->SetText(randomName);
  UpdateJumpCountUI();
  UpdateJumpHeightUI();
}

std::string BotController::GenerateRandomName() const {
  // Every list a pattern can draw from must hold something.
  if (firstNames.empty() || lastNames.empty() || nicknameParts.empty() || coolNumbers.empty()) {
    sky::Log::Error("BotController: Списки для генерации никнеймов пусты.");
    return "Bot123";
  }
  BotRandom& rng = BotRandom::Of(world());
  auto Pick = [&rng](const std::vector<std::string>& list) -> const std::string& { return game::Pick(rng, list); };
  std::string name;
  // Eleven equally likely patterns, 0 to 10; 3 and 8 share a body, so first plus last name comes
  // up twice as often as the others. Two picks stand in separate statements because the operands
  // of one + have no fixed order of evaluation, and the same seed could then give different names.
  switch (rng.Int(0, 10)) {
    case 0: name = Pick(firstNames); name += Pick(coolNumbers); break;
    case 1: name = Pick(lastNames); name += Pick(coolNumbers); break;
    case 2: name = Pick(nicknameParts); name += Pick(coolNumbers); break;
    case 3:
    case 8: name = Pick(firstNames) + " "; name += Pick(lastNames); break;
    case 4: name = Pick(nicknameParts); name += Pick(nicknameParts); break;
    case 5:
      name = Pick(firstNames);
      name += Pick(nicknameParts);
      name += Pick(coolNumbers);
      break;
    case 6: name = Pick(nicknameParts) + " "; name += Pick(lastNames); break;
    case 7:
      name = Pick(nicknameParts);
      name += Pick(firstNames);
      name += Pick(coolNumbers);
      break;
    case 9: name = Pick(firstNames); break;
    default: name = Pick(lastNames); break;
  }
  // Counts bytes, so a word outside ASCII could be cut inside a character. "Vladimir Kuznetsov"
  // has 18 and becomes "Vladimir Kuznets".
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);  // the word lists are ASCII
  return name;
}

// The limits are running totals, so the tests must stay in rising order. A draw of 10 fails < 1, <
// 3 and < 8, passes < 15 and gives 4, a band 7 wide out of 100.
std::int32_t BotController::RebirthCountFor(float r) {
  if (r < 1) return 7;
  if (r < 3) return 6;
  if (r < 8) return 5;
  if (r < 15) return 4;
  if (r < 24) return 3;
  if (r < 44) return 2;
  if (r < 74) return 1;
  return 0;
}

void BotController::AssignRandomRebirthCount() { rebirthCount = RebirthCountFor(BotRandom::Of(world()).Real(0, 100)); }

// Only the heading is kept: (3, 4) has length 5 and is stored as (0.6, 0.8), so a long vector
// walks no faster. Near-zero input stops the bot.
void BotController::SetAIMoveDirection(sky::Vec2 direction) {
  float len = Finite(direction) ? glm::length(direction) : 0.0f;
  aiMoveDirection = len > 1e-5f ? direction / len : sky::Vec2(0);
}

void BotController::Jump() {
  if (!enableJump || !canJump) return;
  if (currentJumpCount >= maxJumpCount) return;
  // A jump height that is not a positive number would give a NaN take-off.
  const float speedSquared = maxJumpHeight * std::fabs(gravity) * 2;
  // Negated so that NaN, which fails the comparison, is refused too. Default values give 1 x 9.81
  // x 2 = 19.62 and a take-off at about 4.43 units/s. Refusing here, before any change, costs
  // neither a jump nor the cooldown.
  if (!(speedSquared > 0) || !std::isfinite(speedSquared)) return;
  canJump = false;
  currentJumpCount += 1;
  velocity.y = std::sqrt(speedSquared);
  Invoke("EnableJump", jumpCooldown, [this] { EnableJump(); });
}

void BotController::SetMaxJumpCount(int count) {
  maxJumpCount = count;
  UpdateJumpCountUI();
}

void BotController::SetMaxJumpHeight(float height) {
  maxJumpHeight = height;
  UpdateJumpHeightUI();
}

void BotController::IncreaseMaxJumpCount(int amount) {
  maxJumpCount += amount;
  UpdateJumpCountUI();
}

void BotController::IncreaseMaxJumpHeight(float amount) {
  ++bonusesTaken;  // only a height bonus the bot enters calls this
  maxJumpHeight += amount;
  UpdateJumpHeightUI();
}

void BotController::UpdateJumpCountUI() {
  if (maxJumpCountText) maxJumpCountText->SetText(sky::Format("Jumps left {0}", maxJumpCount));
}

void BotController::UpdateJumpHeightUI() {
  if (maxJumpHeightText) maxJumpHeightText->SetText(sky::Format("Height {0:F1}m", maxJumpHeight));
}

void BotController::Update() {
  HandleMovement(sky::Time::deltaTime());
  UpdateAnimation();
}

void BotController::HandleMovement(float dt) {
  sky::CharacterController* mover = characterController.get();
  if (!mover) return;
  isGrounded = mover->isGrounded();
  // The downward test keeps a take-off alive: just after Jump the body may still be grounded, and
  // without it the new speed would be overwritten and the jump count cleared. The -2 keeps
  // pressing it down, since no gravity is added on the ground.
  if (isGrounded && velocity.y < 0) {
    velocity.y = -2;
    currentJumpCount = 0;
  }
  sky::Vec3 m(aiMoveDirection.x, 0, aiMoveDirection.y);
  float len = glm::length(m);
  m = len > 1e-5f ? m / len : sky::Vec3(0);
  sky::Vec3 h(0);
  if (glm::length(m) >= 0.1f) {
    sky::Transform& t = transform();
    // A factor of 10 x dt, about 0.17 at 60 frames a second, eases the turn. Without a direction
    // this is skipped, so a standing bot keeps its facing.
    t.SetRotation(sky::Slerp(t.rotation(), sky::LookRotation(m), rotationSpeed * dt));
    h = m * moveSpeed;
  }
  if (enableGravity && !isGrounded) velocity.y += gravity * dt;
  mover->Move((h + velocity) * dt);
}

void BotController::UpdateAnimation() {
  BotAnimator* a = botAnimator.get();
  if (!a) return;
  // Squared form of the 1e-5 length limit used for movement, which saves a square root.
  const bool moving = glm::dot(aiMoveDirection, aiMoveDirection) >= 1e-10f;
  bool running = false;
  if (moving) {
    a->SetIdle(false);
    running = isGrounded;
  } else {
    // A bot dropping straight down is neither idle nor running, only in the air.
    a->SetIdle(isGrounded);
  }
  a->SetRunning(running);
  a->SetInAir(!isGrounded);
  a->SetInAirMove(!isGrounded && moving);
}

std::vector<std::string> BotController::DefaultFirstNames() {
  return {"Alex",    "Brian",  "Chris",   "David",  "Eric",    "Frank",   "George",   "Henry",  "Ian",
          "Jack",    "Kevin",  "Luke",    "Mike",   "Nick",    "Oliver",  "Peter",    "Quinn",  "Ryan",
          "Steve",   "Tom",    "William", "Zack",   "Adam",    "Brandon", "Charlie",  "Daniel", "Edward",
          "Felix",   "Greg",   "Chen",    "Lee",    "Wang",    "Kim",     "Park",     "Jin",    "Kai",
          "Feng",    "Wei",    "Ming",    "Ivan",   "Igor",    "Dmitry",  "Sergei",   "Mikhail", "Boris",
          "Vladimir", "Andrei", "Pavel",  "Anna",   "Emma",    "Sofia",   "Maria",    "Kate",   "Laura",
          "Nina",    "Diana",  "Julia"};
}

std::vector<std::string> BotController::DefaultLastNames() {
  return {"Smith",  "Johnson", "Williams", "Brown",  "Jones",  "Garcia",  "Miller",    "Davis",  "Wilson",
          "Anderson", "Taylor", "Moore",   "Jackson", "Martin", "Lee",     "Thompson",  "White",  "Harris",
          "Wang",   "Li",      "Zhang",    "Liu",    "Chen",   "Yang",    "Kim",       "Park",   "Choi",
          "Wu",     "Ivanov",  "Petrov",   "Sidorov", "Smirnov", "Kuznetsov", "Popov",  "Sokolov", "Lebedev",
          "Gaming", "Pro",     "Stream",   "Live",   "Team",   "Clan",    "Squad",     "Elite"};
}

// "Rush" is listed twice and so is drawn twice as often. A pattern with two parts draws them
// independently and can repeat a word.
std::vector<std::string> BotController::DefaultNicknameParts() {
  return {"Pro",     "Noob",   "Elite",  "Master", "Legend", "Ghost",  "Sniper",   "Warrior", "Knight", "Ninja",
          "Dragon",  "Phoenix", "Shadow", "Demon", "Angel",  "Beast",  "Hunter",   "Killer",  "Assassin", "Hero",
          "Dark",    "Evil",   "Holy",   "Wild",   "Crazy",  "Silent", "Deadly",   "Epic",    "Magic",  "Toxic",
          "Quick",   "Swift",  "Brave",  "Royal",  "Storm",  "Thunder", "Flame",   "Frost",   "Steel",  "Iron",
          "King",    "Lord",   "Boss",   "God",    "Wolf",   "Bear",   "Lion",     "Tiger",   "Eagle",  "Hawk",
          "Blade",   "Sword",  "Shield", "Axe",    "Bow",    "Gun",    "Tank",     "Doom",    "Death",  "Pain",
          "Clutch",  "Ace",    "Rush",   "Spray",  "Boost",  "Rank",   "Aim",      "Head",    "Shot",   "Bang",
          "Scope",   "Camp",   "Push",   "Hold",   "Rush",   "Win",    "Top",      "Best",    "Ultra",  "Mega",
          "Cyber",   "Tech",   "Neon",   "Pixel",  "Bit",    "Glitch", "Hack",     "Code",    "Bug",    "Data"};
}

// Kept as text so that leading zeros survive, as in "007".
std::vector<std::string> BotController::DefaultCoolNumbers() {
  return {"777", "999", "666", "007", "123", "321", "555", "333", "111", "000", "99",   "88",  "77",  "69",
          "13",  "00",  "01",  "02",  "03",  "04",  "05",  "1337", "420", "2014", "2011", "2016", "2002", "2010",
          "100", "500", "1",   "2",   "3",   "4",   "5",   "6",    "7",   "8",    "9",    "0"};
}

void BotController::IncreaseWins(int addWin) {
  botWins += addWin;
  // The roof's win zone sends the bot down before it stands on the roof's
  // waypoint: the win is what conquers the tower.
  if (auto* behavior = GetComponent<BotBehavior>()) behavior->OnRoofWin();
}

}  // namespace game
