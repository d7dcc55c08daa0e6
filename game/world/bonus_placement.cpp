/*
 * Picks random spawn points over the colliders of given planes and checks tagged objects already
 * in the world. The caller supplies the random stream, the planes and the tag. Nothing here
 * carries a result from one call to the next; the kept list only saves allocations.
 */
#include "game/world/bonus_placement.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"

namespace game::detail {

std::optional<sky::Vec3> RandomPointOnPlanes(sky::RandomStream& rng, const std::vector<sky::Ref<sky::GameObject>>& planes,
                                             float offset, std::string_view owner) {
  // Must come before the draw, whose range would otherwise be 0 to -1.
  if (planes.empty()) return std::nullopt;
  int index = rng.Int(0, static_cast<int>(planes.size()) - 1);
  sky::GameObject* plane = planes[static_cast<std::size_t>(index)].get();
  if (!plane) {
    sky::Log::Error(std::string(owner) + ": элемент " + std::to_string(index) +
                    " списка spawnPlanes не назначен; пропускаем.");
    return std::nullopt;
  }
  sky::Vec3 origin = plane->transform().position();
  sky::Bounds b;
  if (!sky::Physics::GetColliderBounds(*plane, b)) {
    sky::Log::Error(std::string(owner) + ": Плоскость " + plane->name() + " не содержит Collider.");
    return origin + sky::Vec3(0, 1, 0) * offset;
  }
  // Swapping the two draws would give other points for the same stream.
  float x = rng.Real(b.center.x - b.extents.x, b.center.x + b.extents.x);
  float z = rng.Real(b.center.z - b.extents.z, b.center.z + b.extents.z);
  return sky::Vec3(x, origin.y + offset, z);
}

bool FarFromTagged(const sky::World& world, std::string_view tag, const sky::Vec3& p, float minDistance) {
  thread_local std::vector<sky::GameObject*> tagged;  // kept: placing a bonus again takes nothing from the heap
  world.FindGameObjectsWithTag(tag, tagged);
  for (sky::GameObject* go : tagged) {
    if (!go->activeInHierarchy()) continue;
    // The comparison is strict, so an object exactly minDistance away still counts as far enough.
    if (glm::distance(go->transform().position(), p) < minDistance) return false;
  }
  return true;
}

int CountActiveTagged(const sky::World& world, std::string_view tag) {
  return static_cast<int>(world.CountGameObjectsWithTag(tag));
}

}  // namespace game::detail
