#pragma once
// The pets' stands on the plaza: an egg shop is a counter under a striped
// awning with a big spotted egg on top and a sign with its price ("5 WINS");
// the pet shop is a wider counter with a paw sign. Each stand's trigger volume
// (4 x 3 x 4 units, on the Trigger layer) lies in front of its counter, on the
// side the stand faces. Above the counter an unseen trigger box on the
// CameraBlock layer (the stand's width, from 1.15 to 4.65 up) keeps the orbit
// camera in front of the awning and the sign.
#include <string>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace game {

struct StandPlace {
  sky::Vec3 position{0};
  float yaw = 0;  // degrees; the stand faces its local +z
};

// Returns the zone object (BoxCollider trigger); the stand is its parent.
sky::GameObject& BuildEggStand(sky::World& world, const std::string& name, const StandPlace& place, int price,
                               const sky::Color& color);
sky::GameObject& BuildPetShopStand(sky::World& world, const StandPlace& place);

}  // namespace game
