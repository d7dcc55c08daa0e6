#pragma once
// The sky follows the camera. SkyboxController divides the city into zones,
// each with its own sky material: when the main camera crosses into a zone
// (by its position on the ground plane alone; the first zone of the list wins
// where they overlap) that zone's sky becomes the world's, and the current
// sky's "_Exposure" follows the camera's height from `minExposure` at
// `startHeight` to `maxExposure` at `endHeight`. Outside every zone the last
// sky stays, still following the height. SkyboxExposureChanger drives one sky
// material by height alone; BackgroundColorChanger blends the camera's clear
// colour — which is also the fog's — from `groundColor` to `spaceColor`.
//
// Heights are world units. The height factor is
//   t = clamp((y - startHeight) / (endHeight - startHeight), 0, 1);
// with `endHeight` equal to `startHeight` it is a step at that height (0 below,
// 1 at and above), never a division by zero.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sky {
class Material;
class Transform;
}  // namespace sky

namespace game {

float HeightFactor(float y, float startHeight, float endHeight);

struct SkyboxZone {
  std::string zoneName;
  sky::Ref<sky::GameObject> ground;  // its renderer's world bounds are the zone's footprint
  std::shared_ptr<sky::Material> skyboxMaterial;
  float minExposure = 1;
  float maxExposure = 2;
  float startHeight = 0;
  float endHeight = 1000;
};

class SkyboxController : public sky::Component {
 public:
  std::vector<SkyboxZone> skyboxZones;
  float zoneBuffer = 50;  // world units around each footprint
  sky::Ref<sky::Transform> playerCamera;
  std::shared_ptr<sky::Material> currentSkybox;
  int currentZoneIndex = -1;  // the zone in force (into skyboxZones); -1: none yet

  bool IsInZone(const sky::Vec3& position, const SkyboxZone& zone) const;
  const SkyboxZone* currentZone() const;

  void Start() override;
  void Update() override;
};

class SkyboxExposureChanger : public sky::Component {
 public:
  std::shared_ptr<sky::Material> skyboxMaterial;
  float startHeight = 0;
  float endHeight = 1000;
  float minExposure = 1;
  float maxExposure = 2;
  void Update() override;
};

class BackgroundColorChanger : public sky::Component {
 public:
  sky::Color groundColor{0.53f, 0.81f, 0.92f, 1};
  sky::Color spaceColor{0, 0, 0, 1};
  float startHeight = 0;
  float endHeight = 1000;
  void Update() override;
};

// The city's haze takes the backdrop: with a sky drawn behind the city the
// clear colour itself never shows, so the fog blends `backdropShare` of the
// camera's clear colour into the current sky's horizon, and the distant city
// deepens towards the backdrop's blue as the camera climbs.
// The haze also thins as the camera climbs, from `fogDensity` (exponential
// squared, per metre) at the street to `topFogDensity` at `topHeight` (world
// units) and above, so the whole city still reads from the tallest roof.
class BackdropHaze : public sky::Component {
 public:
  float backdropShare = 0.6f;
  float fogDensity = 0.0032f;
  float topFogDensity = 0.0032f;
  float topHeight = 1000;
  // The density for a camera at `height`.
  float DensityAt(float height) const;
  void LateUpdate() override;
};

}  // namespace game
