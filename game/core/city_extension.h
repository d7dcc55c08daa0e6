#pragma once
// How a subsystem plugs into the city: one `AddX(CityOptions&)` in the
// subsystem's folder adds a `CityExtension` to the options the app passes to
// `RegisterCityScenes` (game/city/city_scene.h). Every build of the city then
// runs two phases:
//
//   1. build — the city's own stage is there (ground, towers, the character,
//      camera, GameManager, input); each extension creates its objects from
//      its section of the city data and hands its result to the others with
//      `Provide`.
//   2. link  — after every extension's build: each extension finds the results
//      it works with (`Find`, nullptr when that subsystem is not in the game)
//      and sets its references.
//
// Because every build runs before any link, the order of the extensions never
// matters. The scene's components get their Awake only after the whole scene —
// every build and every link — is done, so in both phases a manager built with
// this scene has not claimed its `Instance()` yet (a surviving one, such as
// GameSaveManager on a reload, has): reach partners through `Find` results or
// by type, and set references on them; a component that looks a partner up
// itself does so in Start, when the whole scene is up.
//
// Lifecycle: the save file is loaded in GameManager's first frame (its Start),
// which runs before the first frame of every component an extension creates;
// a subsystem receives the loaded values after its creation and its own first
// frame must not overwrite them.
//
//   void AddRebirth(CityOptions& city) {
//     city.extensions.push_back({
//         .name = "rebirth",
//         .build = [](CityBuild& b) { b.Provide(BuildRebirth(b)); },
//         .link = [](CityBuild& b) { if (Hud* hud = b.Find<Hud>()) ... },
//         .dump = RegisterRebirthStateDump,
//     });
//   }
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace sky {
class StateDump;
}

namespace game {

class CameraController;
class GameManager;
class PlayerController;
class PlayerInputManager;

// The city's own stage, built before any extension.
struct CityScene {
  sky::GameObject* player = nullptr;
  PlayerController* playerController = nullptr;
  sky::GameObject* partsParent = nullptr;  // Player/Characters/Parts (outfit categories)
  sky::GameObject* pets = nullptr;         // Player/Pets
  sky::GameObject* cameraObject = nullptr;
  CameraController* camera = nullptr;
  GameManager* gameManager = nullptr;
  PlayerInputManager* input = nullptr;
  sky::GameObject* restorePoint = nullptr;
  sky::GameObject* controlsCanvas = nullptr;
  std::vector<sky::GameObject*> skyscrapers;  // tagged "Skyscraper", lowest first
  sky::GameObject* bonusPlanes = nullptr;     // BonusPlanes/<group>/<plane>
  std::vector<sky::GameObject*> groundPlanes, ledgePlanes;
  sky::GameObject* zones = nullptr;           // Zones/<name>: empty markers with BoxCollider bounds
  sky::GameObject* sun = nullptr;
  // Where things are, for subsystems that place objects relative to them.
  sky::Vec2 plazaCenter{0}, plazaSize{40};
  sky::Vec3 spawnPosition{0};
  float spawnYaw = 180;
};

// What an extension is handed in both phases.
class CityBuild {
 public:
  using Json = nlohmann::ordered_json;

  CityBuild(sky::World& world, CityScene& scene, const Json& sections)
      : world(world), scene(scene), sections_(sections) {}

  sky::World& world;
  CityScene& scene;

  // The subsystem's section of the city data ("sections": {"rebirth": {...}}
  // in assets/city/city.json); an empty object when the city has none.
  const Json& Section(const std::string& name) const;

  // Hands a result to the other extensions (one per type; a later one of the
  // same type replaces it). The result must outlive the link phase: results
  // are pointers into the scene or values owned here.
  template <class T>
  void Provide(T result) {
    results_[std::type_index(typeid(T))] = std::make_shared<Holder<T>>(std::move(result));
  }
  // A result another extension provided; nullptr when none did.
  template <class T>
  T* Find() const {
    auto it = results_.find(std::type_index(typeid(T)));
    return it == results_.end() ? nullptr : &static_cast<Holder<T>*>(it->second.get())->value;
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder : HolderBase {
    explicit Holder(T v) : value(std::move(v)) {}
    T value;
  };
  const Json& sections_;
  std::unordered_map<std::type_index, std::shared_ptr<HolderBase>> results_;
};

struct CityExtension {
  std::string name;                          // for logs ("rebirth", "pets"...)
  std::function<void(CityBuild&)> build;     // phase 1 (may be empty)
  std::function<void(CityBuild&)> link;      // phase 2, after every build (may be empty)
  // Registers the subsystem's keys of the state dump (docs/harness.md), once
  // per world, when the city's scenes are registered.
  std::function<void(sky::StateDump&)> dump;
};

struct CityOptions {
  // Layout files; empty: the shipped assets/city/city.json and test_city.json.
  std::string layoutPath;
  std::string testLayoutPath;
  std::vector<CityExtension> extensions;
};

}  // namespace game
