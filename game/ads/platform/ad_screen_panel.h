#pragma once
// The stand-in advertisement's screen: a full-screen panel on the top UI
// layer, plainly marked as a stand-in, with a countdown, a progress bar and a
// close button that appears when the countdown ends. A rewarded one also has
// a "skip" button from the start, which closes it without the reward. The
// panel blocks every pointer below it; the network decides what a press on
// its buttons does (AdNetwork::PointerDown/PointerUp).
#include "game/ui/ui_layers.h"
#include <string>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/ads/platform/ad_network.h"

namespace game {

class AdScreenPanel : public sky::Component, public AdScreen {
 public:
  // Above every game layer, the advertisement service's overlay included.
  static constexpr int kSortingOrder = ui_layers::kAdScreen;

  sky::Ref<sky::GameObject> panel;  // the full-screen backdrop, active only while showing
  sky::Ref<sky::Label> titleText;
  sky::Ref<sky::Label> kindText;
  sky::Ref<sky::Label> countdownText;
  sky::Ref<sky::Image> progressFill;
  sky::Ref<sky::Button> closeButton;
  sky::Ref<sky::Button> skipButton;

  // Builds the panel on its own root object (surviving scene loads) and makes
  // it the world's network's screen.
  static AdScreenPanel& Create(sky::World& world);

  // The countdown's text: "Reward in 5" / "Close in 3", then "Reward earned" / "".
  static std::string CountdownText(const AdShowState& state);

  void OnShowBegin(const AdShowState& state) override;
  void OnShowUpdate(const AdShowState& state) override;
  void OnShowEnd(AdShowResult result) override;
  bool HitsCloseButton(sky::Vec2 screenPoint) const override;

  void OnDestroy(bool sceneUnloading) override;
};

}  // namespace game
