/*
 * Plays one simulated climber through a city on an event clock and records when roofs are won.
 * FromGame and FromLayout turn component defaults and city data into plain numbers and places.
 * SimulateClimber hands these to a Climber, whose Run repeats Decide until enough roofs are won or
 * time is up. Decide picks one errand at a time, and its walks, climbs and pickups pass their
 * durations to Advance, which moves the clocks and fires the growth and spawns that fall due. Jump
 * height and the list of bonuses can therefore change inside any step that takes time.
 */
#include "game/world/climb_balance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "game/core/game_manager.h"
#include "game/core/player_controller.h"
#include "game/world/climb_loop.h"
#include "game/world/height_bonus.h"
#include "game/world/jump_bonus.h"
#include "game/world/rebirth_controller.h"

namespace game {

using sky::Vec2;
using sky::Vec3;

// ParseBalanceStrategy compares against these same strings, so they must stay distinct. A new
// strategy needs a case here and an entry in that function's list.
const char* BalanceStrategyName(BalanceStrategy s) {
  switch (s) {
    case BalanceStrategy::NoAds: return "noAds";
    case BalanceStrategy::Ads: return "ads";
    case BalanceStrategy::Rebirths: return "rebirths";
    case BalanceStrategy::Pets: return "pets";
    case BalanceStrategy::RebirthsAndPets: return "rebirthsAndPets";
  }
  return "?";
}

// The match is exact, including case. On an unknown name `out` keeps its old value.
bool ParseBalanceStrategy(const std::string& name, BalanceStrategy& out) {
  for (BalanceStrategy s : {BalanceStrategy::NoAds, BalanceStrategy::Ads, BalanceStrategy::Rebirths,
                            BalanceStrategy::Pets, BalanceStrategy::RebirthsAndPets})
    if (name == BalanceStrategyName(s)) {
      out = s;
      return true;
    }
  return false;
}

// Default-constructed components supply the numbers, so a changed default there reaches the
// simulation by itself. Heights and growth steps are divided by 100 to get world units. petSlots
// and the ad, pickup and shop times are not set here and keep the struct's defaults.
BalanceRules BalanceRules::FromGame(const sky::Json& climbSection) {
  BalanceRules r;
  const GameManager gm;
  r.startJumpHeight = gm.MaxJumpHeight / 100;
  r.startJumps = gm.MaxJumpCount;
  r.resetJumpHeight = GameManager::kResetMaxJumpHeight / 100;
  // The cast comes before the division so that a step below 100 keeps its fraction.
  r.autoStep = static_cast<float>(gm.autoMaxJumpHeightIncrement) / 100;
  r.autoInterval = gm.autoIncreaseInterval;
  const PlayerController pc;
  r.walkSpeed = 2 * pc.moveSpeed;  // the character's step and the input manager's
  // The sign is flipped because the climb and fall times divide by gravity under a square root and
  // need it positive.
  r.gravity = -2 * pc.gravity;
  r.jumpCooldown = pc.jumpCooldown;
  HeightBonusSpawnManager hs;
  // Must run before the fields of `hs` are read below, or the city's own settings would be lost
  // and the plain defaults used.
  ApplyHeightBonusSettings(hs, climbSection);
  r.maxHeightBonuses = hs.maxHeightBonuses;
  r.bonusOffset = hs.spawnHeightOffset;
  r.bonusSpacing = hs.minDistanceBetweenBonuses;
  r.spawnClearRadius = hs.spawnClearRadius;
  r.spawnTimeMin = hs.spawnTimeMin;
  r.spawnTimeMax = hs.spawnTimeMax;
  r.worths.assign(hs.heightProbabilities.begin(), hs.heightProbabilities.end());
  const JumpBonusSpawnManager js;
  r.maxJumpBonuses = js.maxJumpBonuses;
  const RebirthController rc;
  r.winsForRebirth = rc.winsForRebirth;
  r.winsIncrementStep = rc.winsIncrementStep;
  r.rebirthBonus = rc.rebirthBonus / 100;
  r.rebirthBonusIncrement = rc.rebirthBonusIncrement / 100;
  return r;
}

namespace {

// Three numbers are x, y, z; two are x and z on the ground, so [3, 7] gives (3, 0, 7). Anything
// else gives the fallback.
Vec3 V3Of(const sky::Json& j, Vec3 fallback) {
  if (j.is_array() && j.size() == 3) return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  if (j.is_array() && j.size() == 2) return {j[0].get<float>(), 0, j[1].get<float>()};
  return fallback;
}

// A missing key, or a parent that is no object, yields a shared null value. Lookups can thus be
// nested without checks, and a loop over the result runs zero times. The static keeps the returned
// reference valid.
const sky::Json& Member(const sky::Json& j, const char* key) {
  static const sky::Json none;
  return j.is_object() && j.contains(key) ? j[key] : none;
}

}  // namespace

BalanceCity BalanceCity::FromLayout(const CityLayout& layout, std::vector<BalancePet> pets) {
  BalanceCity c;
  c.towers = TowerClimbsOf(layout);
  c.pets = std::move(pets);
  c.spawn = layout.spawnPosition;
  c.restore = layout.restorePosition;
  // Planes refer to towers by their index in c.towers, while buildings are known by name, so this
  // map joins the two.
  std::map<std::string, int> towerIndex;
  for (std::size_t i = 0; i < c.towers.size(); ++i) towerIndex[c.towers[i].name] = static_cast<int>(i);
  for (const PlaneGroupDef& g : layout.planeGroups)
    if (g.name == "Ground")
      for (const PlaneDef& p : g.planes) c.planes.push_back({p.center, p.size, -1, -1});
  // The builder's rule: every planeEvery-th balcony carries a plane a unit smaller.
  for (const BuildingDef& b : layout.buildings) {
    if (b.planeEvery <= 0) continue;
    auto it = towerIndex.find(b.name);
    int n = 0;
    for (const LedgeDef& l : LedgesOf(b, layout.plazaCenter)) {
      // n counts balconies from 1, while the stored ledge index counts from 0. With planeEvery 3,
      // the third and sixth balconies get planes, stored as ledges 2 and 5.
      ++n;
      if (n % b.planeEvery != 0) continue;
      // A building that is not among the climbable towers still gets its planes, but with tower
      // -1, which Collect treats like ground.
      c.planes.push_back({l.center, {l.size.x - 1, l.size.z - 1}, it == towerIndex.end() ? -1 : it->second, n - 1});
    }
  }
  const sky::Json& s = layout.sections;
  c.rebirthStation = V3Of(Member(Member(Member(s, "rebirth"), "station"), "position"), c.spawn);
  for (const sky::Json& z : Member(Member(s, "offers"), "offerZones"))
    if (z.value("kind", "") == "rewarded" && z.value("jumps", 0) > 0 && c.jumpOfferJumps == 0) {
      // The zero check on jumpOfferJumps makes the first rewarded zone that gives jumps win; later
      // ones are passed over.
      c.jumpOffer = V3Of(Member(z, "position"), c.spawn);
      c.jumpOfferJumps = z.value("jumps", 0);
    }
  for (const sky::Json& e : Member(Member(s, "pets"), "eggShops"))
    c.eggShops.push_back({V3Of(Member(e, "position"), c.spawn), static_cast<int>(e.value("price", 5.0))});
  // Hand-placed bonuses (climb section): a place by the spawn or on a tower's balcony plane.
  auto spot = [&](const sky::Json& j, Vec3& out) {
    // The forms are tried in the order "at", "near", "tower". An entry that fits none of them
    // returns false and its bonus is left out.
    if (j.contains("at")) {
      out = V3Of(j["at"], c.spawn);
      return true;
    }
    if (j.value("near", "") == "spawn") {
      const float yaw = layout.spawnYaw * sky::kDeg2Rad;
      // With yaw 0, `ahead` is +z and `side` is +x, so an entry with ahead 5 and side 2 lands at
      // spawn + (2, 1, 5), the 1 being the default for "up".
      const Vec3 ahead{std::sin(yaw), 0, std::cos(yaw)}, side = glm::normalize(glm::cross(Vec3(0, 1, 0), ahead));
      out = c.spawn + ahead * j.value("ahead", 0.0f) + side * j.value("side", 0.0f) + Vec3(0, j.value("up", 1.0f), 0);
      return true;
    }
    if (j.contains("tower") && j["tower"].is_number_integer()) {
      const int t = j["tower"].get<int>();
      const bool top = j.value("ledge", "first") == "top";
      const BalancePlane* found = nullptr;
      // Candidates are the tower's balconies that carry a plane, so "first" means the lowest of
      // those, not necessarily the lowest balcony. A tower without planes makes the entry fail.
      for (const BalancePlane& p : c.planes)
        if (p.tower == t && (!found || (top ? p.surface.y > found->surface.y : p.surface.y < found->surface.y)))
          found = &p;
      if (!found) return false;
      out = found->surface + Vec3(0, 1, 0);
      const sky::Json& o = Member(j, "offset");
      if (o.is_array() && o.size() == 2) out += Vec3(o[0].get<float>(), 0, o[1].get<float>());
      return true;
    }
    return false;
  };
  const sky::Json& climb = Member(s, "climb");
  for (const sky::Json& j : Member(climb, "heightBonuses")) {
    Vec3 p;
    if (spot(j, p)) c.placedHeightBonuses.push_back({p, j.value("worth", 10.0f)});
  }
  for (const sky::Json& j : Member(climb, "jumpBonuses")) {
    Vec3 p;
    if (spot(j, p)) c.placedJumpBonuses.push_back(p);
  }
  return c;
}

int BalanceRun::RoofsReached() const {
  return static_cast<int>(std::count_if(roofTimes.begin(), roofTimes.end(), [](float t) { return t >= 0; }));
}

namespace {

// The worth doubles as the kind: zero marks a jump bonus, and Count, Spawn and Take all rely on
// that. `plane` is an index into the city's planes.
struct Bonus {
  Vec3 p{0};
  float worth = 0;  // 0: a jump bonus
  int plane = -1;   // -1: placed by hand on the ground
};

class Climber {
 public:
  // City and rules are kept by reference, and owned pets as pointers into the city's list, so both
  // must outlive the object and stay unchanged during the run.
  Climber(const BalanceCity& city, const BalanceRules& rules, BalanceStrategy s, std::uint32_t seed,
          const BalanceOptions& o)
      : city_(city), rules_(rules), strategy_(s), options_(o), rng_(seed) {
    run_.strategy = s;
    run_.seed = seed;
    run_.roofTimes.assign(city.towers.size(), -1);
    height_ = rules.startJumpHeight;
    jumps_ = rules.startJumps;
    autoStep_ = rules.autoStep;
    price_ = rules.winsForRebirth;
    rebirthBonus_ = rules.rebirthBonus;
    pos_ = city.spawn;
    nextAuto_ = rules.autoInterval;
    for (auto& [p, worth] : city.placedHeightBonuses) bonuses_.push_back({p, worth, PlaneUnder(p)});
    for (const Vec3& p : city.placedJumpBonuses) bonuses_.push_back({p, 0, PlaneUnder(p)});
    // Must follow the two loops above: hand-placed height bonuses count towards the stock, so 50
    // allowed with 6 placed leaves 44 for the opening fill.
    initLeft_ = rules.maxHeightBonuses - Count(false);
  }

  BalanceRun Run() {
    Sample();
    while (wall_ < options_.maxSeconds && !Done()) Decide();
    run_.endTime = wall_;
    return run_;
  }

 private:
  bool Done() const {
    const int goal = options_.stopAfterRoofs < 0 ? static_cast<int>(city_.towers.size()) : options_.stopAfterRoofs;
    return run_.RoofsReached() >= goal;
  }
  bool Rebirths() const {
    return strategy_ == BalanceStrategy::Rebirths || strategy_ == BalanceStrategy::RebirthsAndPets;
  }
  bool Pets() const { return strategy_ == BalanceStrategy::Pets || strategy_ == BalanceStrategy::RebirthsAndPets; }
  float Reach() const { return PlayerReach(height_, jumps_); }
  float Rand(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  int RandInt(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }

  // Ties a hand-placed bonus to the plane it rests on, with half a unit of slack at the edges.
  // With a bonusOffset of 1 it accepts heights from just above -0.5 to just below 2.5 over the
  // surface. Without a match the bonus counts as lying on the ground.
  int PlaneUnder(const Vec3& p) const {
    for (std::size_t i = 0; i < city_.planes.size(); ++i) {
      const BalancePlane& q = city_.planes[i];
      if (std::fabs(p.x - q.surface.x) <= q.size.x * 0.5f + 0.5f && std::fabs(p.z - q.surface.z) <= q.size.y * 0.5f + 0.5f &&
          std::fabs(p.y - q.surface.y - rules_.bonusOffset) < 1.5f)
        return static_cast<int>(i);
    }
    return -1;
  }
  int Count(bool jump) const {
    return static_cast<int>(std::count_if(bonuses_.begin(), bonuses_.end(), [&](const Bonus& b) { return (b.worth == 0) == jump; }));
  }

  // The spawners' placement: a uniform plane, a uniform point, the spacing.
  void Spawn(bool jump) {
    if (city_.planes.empty()) return;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const int i = RandInt(0, static_cast<int>(city_.planes.size()) - 1);
      const BalancePlane& q = city_.planes[i];
      const float sx = std::max(0.5f, q.size.x), sz = std::max(0.5f, q.size.y);
      // Rand covers the full width both ways and is then halved, so a plane 4 wide gives offsets
      // from -2 to 2.
      const Vec3 p{q.surface.x + Rand(-sx, sx) * 0.5f, q.surface.y + rules_.bonusOffset, q.surface.z + Rand(-sz, sz) * 0.5f};
      if (!jump && glm::length(Vec2(p.x - city_.spawn.x, p.z - city_.spawn.z)) < rules_.spawnClearRadius) continue;
      bool near = false;
      for (const Bonus& b : bonuses_)
        if ((b.worth == 0) == jump && glm::distance(b.p, p) < rules_.bonusSpacing) near = true;
      if (near) continue;
      bonuses_.push_back({p, jump ? 0 : Worth(), i});
      return;
    }
  }
  // Weighted draw by running sum: with weights 5, 3, 2 and r = 6, the sum reaches 5, then 8, and
  // the second worth is returned. An empty table gives 1.
  float Worth() {
    float total = 0;
    for (auto& [w, weight] : rules_.worths) total += weight;
    const float r = Rand(0, total);
    float running = 0;
    for (auto& [w, weight] : rules_.worths) {
      running += weight;
      if (running >= r) return w;
    }
    return 1;
  }

  // Game time runs on: growth and the spawners (world stopped during an advertisement).
  void Advance(float dt, bool paused = false) {
    const float end = wall_ + dt;
    if (!paused) {
      const float target = game_ + dt;
      for (;;) {
        float next = nextAuto_;
        // The spawn timers take part while their counters are above zero, as their times are stale
        // otherwise.
        if (initLeft_ > 0) next = std::min(next, initNext_);
        next = std::min(next, monitorNext_);
        if (runLeft_ > 0) next = std::min(next, runNext_);
        if (jumpRunLeft_ > 0) next = std::min(next, jumpRunNext_);
        if (next > target) break;
        game_ = next;
        // Exact float comparison works because `next` was copied from one of these timers. When
        // two fall due together, this order decides, and the other fires on the next turn of the
        // loop at the same time.
        if (next == nextAuto_) {
          height_ += autoStep_ + petSum_;
          nextAuto_ += rules_.autoInterval;
        } else if (initLeft_ > 0 && next == initNext_) {
          Spawn(false);
          --initLeft_;
          initNext_ += 0.1f;
        } else if (next == monitorNext_) {
          const int c = Count(false);
          if (c < rules_.maxHeightBonuses && runLeft_ <= 0) {
            runLeft_ = rules_.maxHeightBonuses - c;
            runNext_ = game_;
          }
          monitorNext_ += 1;
        } else if (runLeft_ > 0 && next == runNext_) {
          // The stock is counted again before each spawn, since the opening fill may have topped
          // it up since this refill was planned.
          if (Count(false) >= rules_.maxHeightBonuses) {
            runLeft_ = 0;
          } else {
            Spawn(false);
            --runLeft_;
            runNext_ = game_ + Rand(rules_.spawnTimeMin, rules_.spawnTimeMax);
          }
        } else {
          if (Count(true) >= rules_.maxJumpBonuses) {
            jumpRunLeft_ = 0;
          } else {
            Spawn(true);
            --jumpRunLeft_;
            jumpRunNext_ = game_ + 0.1f;
          }
        }
        // Gives the event its own moment on the wall clock: at wall 100 and game 70, a step of 10
        // with an event at game 75 sets wall_ to 105. The max keeps it from moving backwards.
        wall_ = std::max(wall_, end - (target - game_));
        Sample();
      }
      game_ = target;
    }
    wall_ = end;
    Sample();
  }
  void NoteReset() {
    // A second reset before the climber is back (a rebirth straight after a win) counts once, from the latest.
    if (run_.backOnFirstBalcony.empty() || run_.backOnFirstBalcony.back() >= 0) run_.backOnFirstBalcony.push_back(-1);
    resetAt_ = wall_;
    CheckBack();
  }
  void CheckBack() {
    if (run_.backOnFirstBalcony.empty() || run_.backOnFirstBalcony.back() >= 0 || city_.towers.empty()) return;
    if (Reach() >= city_.towers[0].rises.front()) run_.backOnFirstBalcony.back() = wall_ - resetAt_;
  }
  void Sample() {
    CheckBack();
    // Catches up after a long step: a 30 s advertisement with samples every 10 s writes three rows
    // holding the same current values. sampleEvery must be above zero for the loop to end.
    while (wall_ >= nextSample_) {
      run_.samples.push_back({nextSample_, height_, jumps_, wins_, run_.rebirths, static_cast<int>(run_.petsOwned.size())});
      nextSample_ += options_.sampleEvery;
    }
  }

  // Distance is measured on the ground plane, and the climber ends at height 0 whatever the
  // target's height.
  void WalkTo(const Vec3& to) {
    const float d = glm::length(Vec2(to.x - pos_.x, to.z - pos_.z));
    Advance(d / rules_.walkSpeed);
    pos_ = {to.x, 0, to.z};
  }
  // One airborne run up `rise` and the walk across the balcony to the next.
  float RiseSeconds(float rise) const {
    // Jumps needed for the rise, at least one and at most those the climber has. The 0.01 floor
    // avoids a division by zero when the height is zero.
    const int n = std::clamp(static_cast<int>(std::ceil((rise + kStepOver) / std::max(height_ * kChainShare, 0.01f))),
                             1, std::max(jumps_, 1));
    const float top = std::sqrt(height_ / rules_.gravity);  // to the top of one jump: v0 / g, v0 = sqrt(g h)
    // The cooldown sets the pace for very low jumps. With height 10, gravity 19.62 and walk speed
    // 10, one jump takes about 0.71 s, so a rise of three jumps costs 2.14 + 0.4 + 1.2, about 3.7
    // s.
    return n * std::max(top, rules_.jumpCooldown) + 0.4f + 12 / rules_.walkSpeed;
  }
  float FallSeconds(float y) const { return std::sqrt(2 * std::max(y, 0.0f) / rules_.gravity); }
  Vec3 Foot(int tower) const {
    const TowerClimb& t = city_.towers[tower];
    return {t.position.x, 0, t.position.y};
  }
  // Can the balconies up to `ledge` (inclusive; the roof at rises.size()-1) be climbed now?
  bool CanClimb(int tower, int ledge) const {
    const auto& r = city_.towers[tower].rises;
    for (int i = 0; i <= ledge && i < static_cast<int>(r.size()); ++i)
      if (r[i] > Reach()) return false;
    return true;
  }
  void Take(std::size_t i) {
    // Copied and erased before Advance runs, because spawns during the pickup can append to
    // bonuses_ and the stock check must already see the gap.
    Bonus b = bonuses_[i];
    bonuses_.erase(bonuses_.begin() + static_cast<long>(i));
    if (b.worth > 0) {
      height_ += b.worth;
      ++run_.heightBonuses;
    } else {
      jumps_ += 1;
      ++run_.jumpBonuses;
    }
    Advance(rules_.pickupSeconds);
  }
  // Takes every bonus lying on the given balcony.
  void TakeOnLedge(int tower, int ledge) {
    // Runs backwards because Take erases entry i and its Advance may append new ones; neither
    // moves the entries below i that are still to be looked at.
    for (std::size_t i = bonuses_.size(); i-- > 0;) {
      const int pl = bonuses_[i].plane;
      if (pl >= 0 && city_.planes[pl].tower == tower && city_.planes[pl].ledge == ledge) Take(i);
    }
  }

  // One errand per call, in order of priority: rebirth, egg, roof, bonus, then a second of waiting
  // for growth. As eggs are bought whenever one is affordable, a strategy with both spends wins
  // that would otherwise add up to a rebirth.
  void Decide() {
    if (Rebirths() && wins_ >= price_) return Rebirth();
    if (Pets() && BuyEgg()) return;
    int target = -1;
    for (std::size_t i = 0; i < run_.roofTimes.size(); ++i)
      if (run_.roofTimes[i] < 0) {
        target = static_cast<int>(i);
        break;
      }
    if (target < 0) return;
    const int roof = static_cast<int>(city_.towers[target].rises.size()) - 1;
    if (CanClimb(target, roof)) return ClimbRoof(target);
    if (!Collect()) Advance(1);
  }

  void ClimbRoof(int tower) {
    WalkTo(Foot(tower));
    const TowerClimb& t = city_.towers[tower];
    for (std::size_t i = 0; i < t.rises.size(); ++i) {
      Advance(RiseSeconds(t.rises[i]));
      // The last rise leads to the roof, which has no balcony index, so nothing is collected
      // there.
      if (i + 1 < t.rises.size()) TakeOnLedge(tower, static_cast<int>(i));
    }
    run_.roofTimes[tower] = wall_;
    wins_ += tower + 1;  // the lowest roof is worth 1, each taller one 1 more
    if (strategy_ == BalanceStrategy::Ads) {
      ++run_.ads;
      Advance(rules_.adSeconds, true);  // kept
    } else {
      // Set before NoteReset, which tests the reach at once; with the old height the climber would
      // count as back after 0 s.
      height_ = rules_.resetJumpHeight;
      NoteReset();
    }
    pos_ = city_.restore;
    if (strategy_ == BalanceStrategy::Ads && city_.jumpOfferJumps > 0) {
      WalkTo(city_.jumpOffer);
      ++run_.ads;
      Advance(rules_.adSeconds, true);
      jumps_ += city_.jumpOfferJumps;
    }
  }

  void Rebirth() {
    WalkTo(city_.rebirthStation);
    Advance(rules_.shopSeconds);
    wins_ = 0;
    // The current bonus is added first and then grows. With a step of 0.1, a bonus of 0.5 and an
    // increment of 0.1, the step becomes 0.6, then 1.2, then 1.9. The price likewise climbs 10,
    // 15, 20. Pets and their share of the growth are kept.
    autoStep_ += rebirthBonus_;
    rebirthBonus_ += rules_.rebirthBonusIncrement;
    price_ += rules_.winsIncrementStep;
    jumps_ = 1;
    height_ = rules_.resetJumpHeight;
    NoteReset();
    ++run_.rebirths;
    // Starts the jump bonus refill, which Advance then spawns 0.1 s apart, beginning at the
    // current game time.
    jumpRunLeft_ = rules_.maxJumpBonuses - Count(true);
    jumpRunNext_ = game_;
  }

  // Picks the dearest shop the wins can pay for that still has a pet not owned. With shops at 5
  // and 20 and 12 wins, that is the one at 5; once its pets are all owned, nothing is bought.
  bool BuyEgg() {
    const std::pair<Vec3, int>* best = nullptr;
    for (const auto& shop : city_.eggShops) {
      if (shop.second > wins_ || (best && best->second >= shop.second)) continue;
      if (!Candidates(shop.second).empty()) best = &shop;
    }
    if (!best) return false;
    std::vector<const BalancePet*> c = Candidates(best->second);
    WalkTo(best->first);
    Advance(rules_.shopSeconds);
    wins_ -= best->second;
    const BalancePet* pet = c[RandInt(0, static_cast<int>(c.size()) - 1)];
    run_.petsOwned.push_back(pet->name);
    owned_.push_back(pet);
    // Sorted best first so the sum below covers the strongest pets. With four slots, multipliers
    // 50, 30, 20, 10 and 5 give 110 / 100 = 1.1 world units added to each growth step.
    std::sort(owned_.begin(), owned_.end(), [](auto* a, auto* b) { return a->multiplier > b->multiplier; });
    petSum_ = 0;
    for (std::size_t i = 0; i < owned_.size() && static_cast<int>(i) < rules_.petSlots; ++i) petSum_ += owned_[i]->multiplier / 100;
    return true;
  }
  // Pets belong to a shop through an equal price. Ownership is compared by address, so each
  // catalogue entry can be bought once.
  std::vector<const BalancePet*> Candidates(int price) const {
    std::vector<const BalancePet*> out;
    for (const BalancePet& p : city_.pets)
      if (p.price == price && std::find(owned_.begin(), owned_.end(), &p) == owned_.end()) out.push_back(&p);
    return out;
  }

  // Goes for the bonus that adds the most reach per second of getting it.
  bool Collect() {
    float bestScore = 0;
    std::size_t best = bonuses_.size();
    for (std::size_t i = 0; i < bonuses_.size(); ++i) {
      const Bonus& b = bonuses_[i];
      const int pl = b.plane;
      float cost;
      if (pl < 0 || city_.planes[pl].tower < 0) {
        if (b.p.y > 3) continue;  // a bonus on a roof or block: not modelled
        cost = glm::length(Vec2(b.p.x - pos_.x, b.p.z - pos_.z)) / rules_.walkSpeed;
      } else {
        const BalancePlane& q = city_.planes[pl];
        if (!CanClimb(q.tower, q.ledge)) continue;
        const Vec3 f = Foot(q.tower);
        cost = glm::length(Vec2(f.x - pos_.x, f.z - pos_.z)) / rules_.walkSpeed;
        for (int r = 0; r <= q.ledge; ++r) cost += RiseSeconds(city_.towers[q.tower].rises[r]);
        // The way down is part of the price, so a high balcony has to offer more than a low one to
        // be chosen.
        cost += FallSeconds(q.surface.y);
      }
      cost += rules_.pickupSeconds;
      // A height bonus raises all jumps, a jump bonus adds one more at the current height. With
      // height 10 and 3 jumps, a worth of 5 counts as 15 against 10 for a jump bonus, before the
      // shared factor.
      const float gain = b.worth > 0 ? b.worth * jumps_ * kChainShare : height_ * kChainShare;
      const float score = gain / cost;
      if (score > bestScore) {
        bestScore = score;
        best = i;
      }
    }
    if (best == bonuses_.size()) return false;
    // A copy, because spawns during the walk can reallocate bonuses_ and leave a reference
    // dangling.
    const Bonus b = bonuses_[best];
    const int pl = b.plane;
    if (pl >= 0 && city_.planes[pl].tower >= 0) {
      // Up the tower to the balcony, taking what lies on the way, and back down.
      const BalancePlane& q = city_.planes[pl];
      WalkTo(Foot(q.tower));
      for (int r = 0; r <= q.ledge; ++r) {
        Advance(RiseSeconds(city_.towers[q.tower].rises[r]));
        // The chosen bonus has no pickup of its own here: it is taken when r reaches its ledge,
        // together with whatever else lies there.
        TakeOnLedge(q.tower, r);
      }
      Advance(FallSeconds(q.surface.y));
      pos_ = Foot(q.tower);
      return true;
    }
    WalkTo(b.p);
    for (std::size_t i = 0; i < bonuses_.size(); ++i)
      if (glm::distance(bonuses_[i].p, b.p) < 1e-3f) {
        Take(i);
        break;
      }
    return true;
  }

  const BalanceCity& city_;
  const BalanceRules& rules_;
  BalanceStrategy strategy_;
  BalanceOptions options_;
  std::mt19937 rng_;
  BalanceRun run_;
  // nextSample_ and resetAt_ are on the wall clock; the spawn and growth timers further down are
  // on the game clock. Mixing them would shift events by the time spent on advertisements.
  float wall_ = 0, game_ = 0, nextSample_ = 0, resetAt_ = 0;
  float height_ = 10, autoStep_ = 0.1f, petSum_ = 0, rebirthBonus_ = 0.5f;
  int jumps_ = 3, wins_ = 0, price_ = 10;
  Vec3 pos_{0};
  std::vector<Bonus> bonuses_;
  std::vector<const BalancePet*> owned_;
  float nextAuto_ = 5, initNext_ = 0, monitorNext_ = 0, runNext_ = 0, jumpRunNext_ = 0;
  // Spawns still owed by the opening fill, the height bonus refill and the jump bonus refill. Zero
  // switches the matching timer off.
  int initLeft_ = 0, runLeft_ = 0, jumpRunLeft_ = 0;
};

}  // namespace

// All randomness comes from the seed, so equal inputs repeat the same run on the same standard
// library. The temporary Climber ends with this statement, and the result is returned by value.
BalanceRun SimulateClimber(const BalanceCity& city, const BalanceRules& rules, BalanceStrategy strategy,
                           std::uint32_t seed, const BalanceOptions& options) {
  return Climber(city, rules, strategy, seed, options).Run();
}

}  // namespace game
