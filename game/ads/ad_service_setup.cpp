#include "game/ads/ad_service_setup.h"

#include "engine/core/state_dump.h"
#include "engine/ui/ui.h"
#include "game/ads/ads_state_dump.h"
#include "game/ads/platform/ad_screen_panel.h"

namespace game {

CASManager& CreateAdService(sky::World& world, bool disableAds) {
  sky::GameObject& root = world.CreateObject("CASManager");
  root.SetLayer(ui_layers::kLayer);
  root.AddComponent<sky::Canvas>().sortingOrder = kAdOverlaySortingOrder;

  // A short notice in the upper middle of the screen; the game stays playable under it.
  sky::GameObject& overlay = world.CreateObject("ErrorOverlay", &root);
  overlay.SetLayer(ui_layers::kLayer);
  auto& rt = overlay.AddComponent<sky::RectTransform>();
  rt.anchorMin = rt.anchorMax = sky::Vec2(0.5f, 0.7f);
  rt.sizeDelta = sky::Vec2(880, 150);  // room for "Ad skipped: no reward" with a margin
  auto& bg = overlay.AddComponent<sky::Image>();
  bg.color = sky::Color::Hex(0x8c1c2b, 0.92f);
  bg.sprite = sky::Sprite::RoundedRect(30);
  bg.raycastTarget = false;

  sky::GameObject& message = world.CreateObject("Message", &overlay);
  message.SetLayer(ui_layers::kLayer);
  message.AddComponent<sky::RectTransform>().Stretch(10);
  auto& label = message.AddComponent<sky::Label>();
  label.fontSize = 60;
  label.autoSize = true;  // a longer message shrinks instead of running past the pill
  label.fontSizeMin = 30;
  label.fontSizeMax = 60;
  label.bold = true;
  label.color = sky::Color::White();

  auto& cas = root.AddComponent<CASManager>();
  cas.disableAds = disableAds;
  cas.errorOverlay = &overlay;
  cas.errorMessageText = &label;

  if (!AdNetwork::Of(world).screen()) AdScreenPanel::Create(world);
  return cas;
}

void AddAdService(CityOptions& options) {
  options.extensions.push_back({
      .name = "ads",
      .build = [](CityBuild& b) {
        if (!CASManager::Instance()) CreateAdService(b.world);
      },
      .dump = RegisterAdsStateDump,
  });
}

}  // namespace game
