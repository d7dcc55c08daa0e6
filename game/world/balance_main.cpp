// skyhop_balance: the balance runs (climb_balance.h) over strategies and
// seeds, written as one JSON object for scripts/balance to plot and tabulate.
//
//   skyhop_balance [--city FILE] [--strategies a,b,...] [--seeds N] [--minutes M] [--out FILE]
//
// Strategies: noAds, ads, rebirths, pets, rebirthsAndPets (default: the first four).
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "game/city/city_scene.h"
#include "game/pets/pet_catalogue.h"
#include "game/world/climb_balance.h"

namespace {

// Bad input exits with 2, which a calling script can tell from the 1 of a failed write.
int Usage(const std::string& why) {
  std::cerr << "skyhop_balance: " << why
            << "\nusage: skyhop_balance [--city FILE] [--strategies a,b] [--seeds N] [--minutes M] [--out FILE]\n";
  return 2;
}

}  // namespace

// Checks the options, loads the city and the pets, then simulates each strategy with each seed.
// Results gather in one document that is written only at the end, so any earlier error leaves no
// JSON behind.
int main(int argc, char** argv) {
  std::string cityPath = game::CityLayoutPath("city.json"), out, strategies = "noAds,ads,rebirths,pets";
  int seeds = 5;
  float minutes = 90;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps i past the value it returns. At the end of the line it gives null, the option's
    // condition fails, and the chain falls through to the usage message.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--city" && (v = value())) cityPath = v;
    else if (a == "--strategies" && (v = value())) strategies = v;
    else if (a == "--seeds" && (v = value())) seeds = std::atoi(v);
    else if (a == "--minutes" && (v = value())) minutes = static_cast<float>(std::atof(v));
    else if (a == "--out" && (v = value())) out = v;
    else return Usage("unknown or incomplete option " + a);
  }
  // std::atoi gives 0 for text that is not a number, so such input is refused here as well.
  if (seeds < 1 || seeds > 1000) return Usage("--seeds takes 1 to 1000");
  // Written as a negated comparison so that NaN, which std::atof accepts as "nan", is refused too.
  if (!(minutes > 0) || minutes > 24 * 60) return Usage("--minutes takes more than 0 and up to a day");
  std::string error;
  auto layout = game::LoadCityLayout(cityPath, &error);
  if (!layout) return Usage("the city could not be read: " + error);
  std::vector<game::BalancePet> pets;
  // Only the name, multiplier and price reach the simulation, with the price converted to int.
  for (const game::PetDef& p : game::LoadPetCatalogue())
    pets.push_back({p.name, p.multiplier, static_cast<int>(p.price)});
  const game::BalanceCity city = game::BalanceCity::FromLayout(*layout, pets);
  // The sections are checked to be an object before the lookup; a layout without "climb" hands
  // FromGame an empty object.
  const sky::Json climb = layout->sections.is_object() && layout->sections.contains("climb") ? layout->sections["climb"]
                                                                                           : sky::Json::object();
  const game::BalanceRules rules = game::BalanceRules::FromGame(climb);

  sky::Json doc = sky::Json::object();
  doc["rules"] = {{"startJumpHeight", rules.startJumpHeight}, {"startJumps", rules.startJumps},
                  {"autoStep", rules.autoStep},   {"autoInterval", rules.autoInterval},
                  {"walkSpeed", rules.walkSpeed}, {"maxHeightBonuses", rules.maxHeightBonuses},
                  {"adSeconds", rules.adSeconds}};
  // The jump heights are worked out from MaxRise() alone, for three and for four jumps.
  sky::Json towers = sky::Json::array();
  for (const game::TowerClimb& t : city.towers)
    towers.push_back({{"name", t.name},
                      {"height", t.height},
                      {"rises", t.rises},
                      {"gap", t.MaxRise()},
                      {"jumpHeight3", game::JumpHeightToClear(t.MaxRise(), 3)},
                      {"jumpHeight4", game::JumpHeightToClear(t.MaxRise(), 4)},
                      {"botJumpHeight3", game::BotJumpHeightToClear(t.MaxRise(), 3)}});
  doc["towers"] = towers;
  sky::Json runs = sky::Json::array();
  std::stringstream list(strategies);
  // Names are split at commas and not trimmed, so "ads, pets" passes " pets" with its space to the
  // parser.
  for (std::string name; std::getline(list, name, ',');) {
    game::BalanceStrategy s;
    // Names are parsed as their turn comes, so an unknown one ends the program even after earlier
    // strategies have run.
    if (!game::ParseBalanceStrategy(name, s)) return Usage("unknown strategy " + name);
    // Seeds run from 1, so --seeds 3 uses 1, 2 and 3 for every strategy and the strategies can be
    // compared seed by seed.
    for (int seed = 1; seed <= seeds; ++seed) {
      game::BalanceOptions o;
      // The option is in minutes and the simulation in seconds: the default 90 becomes 5400.
      o.maxSeconds = minutes * 60;
      const game::BalanceRun r = game::SimulateClimber(city, rules, s, static_cast<std::uint32_t>(seed), o);
      // Each sample is a bare array, so readers depend on this order of values; adding one in the
      // middle would shift the rest.
      sky::Json samples = sky::Json::array();
      for (const game::BalanceSample& x : r.samples)
        samples.push_back({x.time, x.jumpHeight, x.jumps, x.wins, x.rebirths, x.pets});
      runs.push_back({{"strategy", name},
                      {"seed", seed},
                      {"roofTimes", r.roofTimes},
                      {"roofs", r.RoofsReached()},
                      {"heightBonuses", r.heightBonuses},
                      {"jumpBonuses", r.jumpBonuses},
                      {"ads", r.ads},
                      {"rebirths", r.rebirths},
                      {"pets", r.petsOwned},
                      {"backOnFirstBalcony", r.backOnFirstBalcony},
                      {"samples", samples}});
      // Times are stored in seconds and printed in minutes. With no roof reached the index would
      // be -1, so 0.0 is printed instead.
      std::printf("%-16s seed %2d: %2d/%zu roofs, last %7.1f min\n", name.c_str(), seed, r.RoofsReached(),
                  r.roofTimes.size(), r.RoofsReached() ? r.roofTimes[r.RoofsReached() - 1] / 60 : 0.0);
    }
  }
  doc["runs"] = runs;
  const std::string text = doc.dump(1);
  if (out.empty()) {
    std::cout << text << "\n";
  } else if (!sky::Files::WriteAllText(out, text + "\n")) {
    std::cerr << "skyhop_balance: could not write " << out << "\n";
    return 1;
  }
  return 0;
}
