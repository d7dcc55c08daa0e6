/*
 * Plugs the offers into the city as an extension with two steps. The build step parses the data,
 * creates the zones and the wheel and provides them as one result; the link step fetches that
 * result and ties it to the HUD, which may be absent.
 */
#include "game/ads/offers_setup.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/ads/luck_spin_manager.h"
#include "game/ui/hud_builder.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// The direct child of `canvas` that holds `element`, if any.
sky::GameObject* TopOf(sky::GameObject* canvas, sky::Component* element) {
  if (!canvas || !element) return nullptr;
  // Climbs from the element until the parent is the canvas, because the wheel panel hides and
  // keeps only direct children. An element outside the canvas runs out of parents and gives null.
  for (sky::Transform* t = &element->transform(); t && t->parent(); t = t->parent())
    if (t->parent() == &canvas->transform()) return &t->gameObject();
  return nullptr;
}

// Without a canvas and button bar the wheel is left unlinked with a warning; nothing else in the
// city depends on it here.
void LinkWheel(LuckWheel& wheel, Hud* hud) {
  if (!hud || !hud->gameCanvas || !hud->buttonBar) {
    sky::Log::Warning("Offers: no HUD button bar; the luck wheel has no HUD button.");
    return;
  }
  UseAsLuckWheelHudButton(wheel, hud->buttonBar->AddButton("LuckWheelButton", sky::Shape::Star, "SPIN", kit::kGold),
                          hud->gameCanvas);
  // The counters stay in sight, so the reward is seen arriving.
  LuckSpinManager& m = *wheel.manager;
  if (hud->ui)
    for (sky::Label* counter : {hud->ui->WinsText.get(), hud->ui->JumpsText.get(), hud->ui->HeightText.get()})
      if (sky::GameObject* top = TopOf(hud->gameCanvas, counter)) {
        m.elementsToKeepActive.emplace_back(top);
        // A shadow is a sibling named after its element plus "Shadow", not a child, so it has to
        // be kept separately or it would vanish from behind the counter.
        for (sky::Transform* t : hud->gameCanvas->transform().children())
          if (t->gameObject().name() == top->name() + "Shadow") m.elementsToKeepActive.emplace_back(&t->gameObject());
      }
}

}  // namespace

void AddOffers(CityOptions& options) {
  options.extensions.push_back({
      .name = "offers",
      .build =
          [](CityBuild& b) {
            OffersData data = ParseOffersData(nlohmann::json::parse(b.Section("offers").dump()));
            OffersResult r;
            r.zones = BuildOfferZones(b.world, b.scene.player, data);
            r.wheel = BuildLuckWheel(b.world, data);
            b.Provide(r);
          },
      .link =
          [](CityBuild& b) {
            // Relies on the build step having provided the result, as the pointer is used
            // unchecked; only the HUD is treated as optional.
            OffersResult* r = b.Find<OffersResult>();
            Hud* hud = b.Find<Hud>();
            LinkOfferZones(r->zones, hud ? hud->gameCanvas : nullptr);
            LinkWheel(r->wheel, hud);
          },
      .dump = RegisterOffersStateDump,
  });
}

}  // namespace game
