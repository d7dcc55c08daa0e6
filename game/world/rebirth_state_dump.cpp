/*
 * Publishes the live state of the rebirth station, the portal, the signs and the climbing
 * shortcuts as JSON under four dump keys. Each callback looks its components up in the world when
 * it runs and captures nothing, so no pointer is held between dumps. The station and the portal
 * are written as a single object, or null when none is found; signs and shortcuts are arrays with
 * one entry per component. Optional references are tested before use, so an unset label gives an
 * empty string.
 */
#include <cmath>

#include "engine/core/state_dump.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/game_manager.h"
#include "game/world/bonus_visuals.h"
#include "game/world/climbing_shortcut.h"
#include "game/world/portal_controller.h"
#include "game/world/rebirth_controller.h"
#include "game/world/rebirth_setup.h"
#include "game/world/summit_sign.h"

namespace game {
namespace {
using Json = sky::StateDump::Json;
// An unset reference counts as hidden, and so does an object that is active itself but sits under
// an inactive parent.
bool Shown(const sky::Ref<sky::GameObject>& go) { return go && go->activeInHierarchy(); }
}  // namespace

void RegisterRebirthStateDump(sky::StateDump& dump) {
  dump.Register("rebirth", [](sky::World& w, Json& out) {
    auto* s = w.FindObjectOfType<RebirthController>(true);
    if (!s) {
      // An explicit null keeps the key in the output, so a reader can tell "no station" from "not
      // dumped".
      out["rebirth"] = nullptr;
      return;
    }
    auto* gm = GameManager::Instance();
    // The next free rebirth is stored as a point in time, so this goes negative once it has
    // passed. With 130 stored, time 100 gives 30 left; time 150 gives -20, which is written as
    // 0.0, as is any value while the cooldown is zero or less.
    double remaining = s->nextFreeRebirthTime - sky::Time::time();
    // "ready" reads the image's own active flag, so it can be true under an inactive parent,
    // whereas "infoShown" needs the whole chain active.
    out["rebirth"] = Json{
        {"position", sky::StateDump::Vec(s->transform().position())},
        {"rebirthCount", s->rebirthCount},
        {"winsForRebirth", s->winsForRebirth},
        {"winsIncrementStep", s->winsIncrementStep},
        {"rebirthBonus", s->rebirthBonus},
        {"rebirthBonusIncrement", s->rebirthBonusIncrement},
        {"autoMaxJumpHeightIncrement", gm ? Json(gm->autoMaxJumpHeightIncrement) : Json(nullptr)},
        {"panelShown", Shown(s->rebirthUI)},
        {"infoShown", s->infoText && s->infoText->gameObject().activeInHierarchy()},
        {"infoText", s->infoText ? s->infoText->text() : std::string()},
        {"ready", s->rebirthReadyImage && s->rebirthReadyImage->gameObject().activeSelf()},
        {"applyInteractable", s->applyButton && s->applyButton->interactable},
        {"freeAvailable", s->FreeRebirthAvailable()},
        {"freeCooldownLeft", s->freeRebirthCooldown > 0 && remaining > 0 ? remaining : 0.0},
        {"freeTimerText", s->freeRebirthTimerText ? s->freeRebirthTimerText->text() : std::string()},
    };
  });
  dump.Register("portal", [](sky::World& w, Json& out) {
    auto* p = w.FindObjectOfType<PortalController>(true);
    if (!p) {
      out["portal"] = nullptr;
      return;
    }
    // The cast gives null for an unset script or one of another type, and "sparkle" is then false.
    auto* sparkle = dynamic_cast<BonusSparkle*>(p->sparkleScript.get());
    out["portal"] = Json{{"position", sky::StateDump::Vec(p->transform().position())},
                         {"isOpen", p->isOpen},
                         {"sparkle", sparkle && sparkle->isActivated},
                         {"isDestinationAvailable", p->isDestinationAvailable},
                         {"status", p->portalStatusText ? p->portalStatusText->text() : std::string()}};
  });
  dump.Register("signs", [](sky::World& w, Json& out) {
    // Starting from an array makes a world without signs dump as [] rather than null.
    Json signs = Json::array();
    for (SignController* s : w.FindObjectsOfType<SignController>(true))
      signs.push_back({{"name", s->gameObject().name()},
                       {"text", s->signText ? s->signText->text() : std::string()},
                       {"conquered", s->conquered()},
                       {"decoration", static_cast<bool>(s->animatedObject)}});
    out["signs"] = signs;
  });
  dump.Register("shortcut", [](sky::World& w, Json& out) {
    Json zones = Json::array();
    // "climbPoint" can be null: the setup code assigns a point only when the tower has a balcony
    // to put it on.
    for (ClimbingBonusController* z : w.FindObjectsOfType<ClimbingBonusController>(true))
      zones.push_back({{"name", z->gameObject().name()},
                       {"position", sky::StateDump::Vec(z->transform().position())},
                       {"climbPoint", z->climbingTeleportLocation ? sky::StateDump::Vec(z->climbingTeleportLocation->transform().position())
                                                                  : Json(nullptr)},
                       {"oneTimeBonus", z->oneTimeBonus},
                       {"adInProgress", z->adInProgress},
                       {"asking", Shown(z->confirmationOverlay)},
                       {"question", z->confirmationText ? z->confirmationText->text() : std::string()}});
    out["shortcut"] = zones;
  });
}

}  // namespace game
