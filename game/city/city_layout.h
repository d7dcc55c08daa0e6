#pragma once
// The city's layout as data: ground, plaza and streets, buildings with their
// ledges, bonus planes, spawn and restore points, and zones for later use.
// Read from a JSON file (assets/city/*.json); see docs/city.md for the format.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/json.h"
#include "engine/core/math.h"

namespace game {

struct StreetDef {
  sky::Vec2 from{0}, to{0};  // centre line in the ground plane (x, z)
  float width = 12;
};

struct LedgeDef {
  sky::Vec3 center{0};  // top surface centre
  sky::Vec3 size{6, 0.6f, 3};
};

struct BuildingDef {
  std::string name;
  sky::Vec2 position{0};  // footprint centre (x, z)
  sky::Vec2 size{20};     // footprint (x, z)
  float height = 25;
  sky::Color color{0.7f, 0.7f, 0.75f};  // the façade
  // Each tower's own scheme: the balcony slabs and the trim that marks them
  // (the rim under each slab and the band on the wall behind it).
  sky::Color ledgeColor = sky::Color::Hex(0xFFF1D0);
  sky::Color trimColor = sky::Color::Hex(0xE07A3F);
  // The windows of its façade: the glass tint and the glow of the lit ones.
  sky::Color windowColor = sky::Color::Hex(0x35506E);
  sky::Color litWindowColor = sky::Color::Hex(0xFFE9A8);
  bool skyscraper = true;  // tagged "Skyscraper", with waypoints
  float ledgeEvery = 0;    // > 0: balconies every so many units up one face
  float ledgeWidth = 6, ledgeDepth = 3;
  std::string ledgeFace;   // "north" (+z), "south", "east" (+x), "west"; empty: the face towards the plaza
  int planeEvery = 2;      // every n-th ledge carries a bonus plane (0: none)
  std::vector<LedgeDef> extraLedges;
};

struct PlaneDef {
  sky::Vec3 center{0};  // surface centre
  sky::Vec2 size{10};
};

struct PlaneGroupDef {
  std::string name;
  std::vector<PlaneDef> planes;
};

struct ZoneDef {
  std::string name;
  sky::Vec2 min{0}, max{0};
};

struct PropDef {
  std::string kind;  // "tree", "bench", "planter", "lamp"
  sky::Vec2 position{0};
  float yaw = 0;
};

struct CityLayout {
  std::string name = "City";
  sky::Vec2 groundSize{600};
  sky::Color groundColor{0.35f, 0.55f, 0.3f};
  sky::Color streetColor{0.25f, 0.26f, 0.3f};
  sky::Vec2 plazaCenter{0}, plazaSize{40};
  sky::Color plazaColor{0.85f, 0.8f, 0.7f};
  std::vector<StreetDef> streets;
  sky::Vec3 spawnPosition{0};
  float spawnYaw = 180;
  sky::Vec3 restorePosition{0, 1, 0};
  float minY = -50;
  std::vector<BuildingDef> buildings;
  std::vector<PlaneGroupDef> planeGroups;
  std::vector<ZoneDef> zones;
  std::vector<PropDef> props;
  // One object per subsystem that places things in the city ("climb",
  // "rebirth", "pets"...): each subsystem reads its own (CityBuild::Section).
  sky::Json sections = sky::Json::object();
};

// Parses layout text. On failure returns nothing and puts the reason in `error`.
std::optional<CityLayout> ParseCityLayout(const std::string& text, std::string* error = nullptr);
// Reads and parses a layout file.
std::optional<CityLayout> LoadCityLayout(const std::string& path, std::string* error = nullptr);

// The ledges a building gets: the generated balconies, bottom to top, then the extra ones.
std::vector<LedgeDef> LedgesOf(const BuildingDef& b, sky::Vec2 plazaCenter);

}  // namespace game
