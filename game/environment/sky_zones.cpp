/*
 * Drives the sky, the clear colour and the fog from the main camera's position. SkyboxController
 * picks the zone and writes "_Exposure" to its material, BackgroundColorChanger writes the
 * camera's clear colour, and BackdropHaze reads both back to mix the fog. They share no pointers
 * to each other, only the render settings, the camera and the sky material. HeightFactor supplies
 * the blend factor for exposure and clear colour, while the haze computes its own.
 */
#include "game/environment/sky_zones.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "engine/render/material.h"

namespace game {

// With heights 0 to 1000, y = 250 gives 0.25. A reversed range works too: from 1000 down to 0, the
// same y gives -750 / -1000 = 0.75. A height that is not finite gives 0, so no NaN reaches a
// material or colour.
float HeightFactor(float y, float startHeight, float endHeight) {
  if (!std::isfinite(y)) return 0;
  const float span = endHeight - startHeight;
  if (!(std::abs(span) > 0)) return y >= startHeight ? 1.0f : 0.0f;  // a step at that height
  const float t = (y - startHeight) / span;
  return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
}

// The edges count as inside. With centre 100, half-size 20 and a buffer of 50, x from 30 to 170
// matches. A zone without a ground or a renderer matches nowhere.
bool SkyboxController::IsInZone(const sky::Vec3& p, const SkyboxZone& zone) const {
  sky::GameObject* ground = zone.ground.get();
  auto* r = ground ? ground->GetComponent<sky::MeshRenderer>() : nullptr;
  if (!r) return false;
  const sky::Bounds b = r->bounds();
  return b.center.x - (b.extents.x + zoneBuffer) <= p.x && p.x <= b.center.x + (b.extents.x + zoneBuffer) &&
         b.center.z - (b.extents.z + zoneBuffer) <= p.z && p.z <= b.center.z + (b.extents.z + zoneBuffer);
}

// The range check covers both the initial -1 and a list that was shortened after the index was
// stored.
const SkyboxZone* SkyboxController::currentZone() const {
  return currentZoneIndex >= 0 && currentZoneIndex < static_cast<int>(skyboxZones.size()) ? &skyboxZones[currentZoneIndex]
                                                                                          : nullptr;
}

void SkyboxController::Start() {
  sky::Camera* cam = sky::Camera::main();
  if (!cam) {
    sky::Log::Error("SkyboxController: Main Camera not found!");
    SetEnabled(false);
    return;
  }
  // Taken once, so the zones keep following this camera even if another becomes the main one; the
  // other components here ask for the main camera every frame.
  playerCamera = &cam->transform();
  for (const SkyboxZone& zone : skyboxZones) {
    if (!zone.ground || !zone.skyboxMaterial) {
      sky::Log::Error("SkyboxController: Missing references in zone " + zone.zoneName);
      SetEnabled(false);
      return;
    }
  }
}

void SkyboxController::Update() {
  if (!playerCamera) return;
  const sky::Vec3 p = playerCamera->position();
  for (std::size_t i = 0; i < skyboxZones.size(); ++i) {
    const SkyboxZone& zone = skyboxZones[i];
    if (!IsInZone(p, zone)) continue;
    // The world's sky is assigned only on a change of zone, while the exposure below is written
    // every frame.
    if (static_cast<int>(i) != currentZoneIndex) {
      currentZoneIndex = static_cast<int>(i);
      if (zone.skyboxMaterial) {
        sky::RenderSettings::skybox() = zone.skyboxMaterial;
        currentSkybox = zone.skyboxMaterial;
      }
    }
    break;
  }
  if (const SkyboxZone* zone = currentZone(); zone && currentSkybox) {
    const float t = HeightFactor(p.y, zone->startHeight, zone->endHeight);
    // With exposures 1 to 2 and t = 0.25 this writes 1.25.
    currentSkybox->SetFloat("_Exposure", zone->minExposure + t * (zone->maxExposure - zone->minExposure));
  }
}

void SkyboxExposureChanger::Update() {
  if (!skyboxMaterial) {
    sky::Log::Warning("Skybox Material не назначен.");
    return;
  }
  sky::Camera* cam = sky::Camera::main();
  if (!cam) return;
  const float t = HeightFactor(cam->transform().position().y, startHeight, endHeight);
  skyboxMaterial->SetFloat("_Exposure", minExposure + t * (maxExposure - minExposure));
}

void BackgroundColorChanger::Update() {
  sky::Camera* cam = sky::Camera::main();
  if (!cam) return;
  const float t = HeightFactor(cam->transform().position().y, startHeight, endHeight);
  const sky::Color& g = groundColor;
  const sky::Color& s = spaceColor;
  cam->backgroundColor = sky::Color(g.r + t * (s.r - g.r), g.g + t * (s.g - g.g), g.b + t * (s.b - g.b), g.a + t * (s.a - g.a));
}

}  // namespace game

namespace game {

// Works in LateUpdate because it mixes the exposure and clear colour that the Update methods above
// write.
void BackdropHaze::LateUpdate() {
  sky::Camera* cam = sky::Camera::main();
  auto sky = sky::RenderSettings::skybox();
  if (!cam || !sky) return;
  // The cap limits how far the horizon is brightened: at exposure 2, a red of 0.8 becomes 0.8 *
  // 1.5 = 1.2, not 1.6.
  const float exposure = std::min(std::max(sky->GetFloat("_Exposure"), 0.0f), 1.5f);
  sky::Color horizon = sky->GetColor("_HorizonColor");
  horizon = sky::Color(horizon.r * exposure, horizon.g * exposure, horizon.b * exposure, 1);
  sky::Color fog = sky::LerpColor(horizon, cam->backgroundColor, std::clamp(backdropShare, 0.0f, 1.0f));
  fog.a = 1;  // an explicit fog colour
  sky::RenderSettings::environment().fogColor = fog;
  sky::RenderSettings::environment().fogDensity = DensityAt(cam->transform().position().y);
}

// From 0.004 at the street to 0.002 at 1000, a height of 500 gives 0.003. A topHeight of 0 or less
// means the top density everywhere, and a result that is negative or not finite becomes 0, meaning
// no fog.
float BackdropHaze::DensityAt(float height) const {
  const float t = topHeight > 0 ? std::clamp(height / topHeight, 0.0f, 1.0f) : 1.0f;
  const float d = fogDensity + t * (topFogDensity - fogDensity);
  return std::isfinite(d) ? std::max(d, 0.0f) : 0.0f;
}

}  // namespace game
