#pragma once
// The summit sign at the foot of a skyscraper whose roof holds a single-use
// win zone. While the roof's trophy (`winCupIcon`) exists it reads
// `winAwaitMessage`; from the frame after the trophy is gone (its zone removed
// itself after the first win) it reads `skyscraperConqueredMessage` and its
// animated decoration is removed, once. Nothing is stored: after a load the
// sign follows whether the trophy is in the scene.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/components.h"

namespace game {

class SignController : public sky::Component {
 public:
  sky::Ref<sky::Label> signText;
  sky::Ref<sky::GameObject> winCupIcon;
  sky::Ref<sky::GameObject> animatedObject;
  std::string winAwaitMessage = "1 win awaits you on top of the skyscraper";
  std::string skyscraperConqueredMessage = "The skyscraper has been conquered";
  bool isAnimatedObjectDeleted = false;

  void UpdateSignText();
  bool conquered() const { return !winCupIcon; }

  void Start() override;
  void Update() override;
};

}  // namespace game
