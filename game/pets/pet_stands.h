#pragma once
// The pets' stands on the plaza: an egg shop is a counter under a striped
// awning with a big spotted egg on top and a sign with its price ("5 WINS");
// the pet shop is a wider counter with a paw sign. Each stand's trigger volume
// (4 x 3 x 4 units, on the Trigger layer) lies in front of its counter, on the
// side the stand faces. Above the counter an unseen trigger box on the
// CameraBlock layer (the stand's width, from 1.15 to 4.65 up) keeps the orbit
// camera in front of the awning and the sign.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace game {

class PetSpawnShop;
class PetShopManager;

struct StandPlace {
  sky::Vec3 position{0};
  float yaw = 0;  // degrees; the stand faces its local +z
};

// Returns the zone object (BoxCollider trigger); the stand is its parent.
sky::GameObject& BuildEggStand(sky::World& world, const std::string& name, const StandPlace& place, int price,
                               const sky::Color& color);
sky::GameObject& BuildPetShopStand(sky::World& world, const StandPlace& place);
// A stand's sign (the object "Sign" under it); null when it has none.
sky::GameObject* StandSign(const sky::GameObject& zone);

// Hides the stands' signs while one of the shops' screens is open. A sign
// always faces the camera, so from a stand's mat the next stands' signs line
// up behind the screen and pile up over each other; the screen shows the
// price itself. They come back when the screen closes.
class StandSigns : public sky::Component {
 public:
  std::vector<sky::Ref<sky::GameObject>> signs;
  std::vector<sky::Ref<PetSpawnShop>> eggShops;
  sky::Ref<PetShopManager> petShop;

  void LateUpdate() override;
};

}  // namespace game
