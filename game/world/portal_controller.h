#pragma once
// The portal to the next location at the edge of the plaza. Closed (sparkle
// off) until the player's wins reach GameManager.WinsToOpenPortal; then open
// (sparkle on) for the rest of the run. GameManager opens it in the frame of
// the win that reaches the threshold; the portal also checks every frame
// while closed, so a load that restores enough wins opens it by itself.
//
// Its status label reads "NEW LOCATION\nCOMING SOON!!!" open or closed
// ("The portal status is unavailable." without a GameManager). Only when the
// scene marks the destination available does an open portal teleport the
// player who walks in (mover off, position of `teleportLocation`, mover on);
// bots walk through.
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/components.h"
#include "game/core/links.h"

namespace game {

class PortalController : public PortalControllerBase {
 public:
  // isOpen, sparkleScript (a BonusSparkle): see PortalControllerBase.
  bool isDestinationAvailable = false;
  std::string destinationPortalName;  // not used
  sky::Ref<sky::GameObject> teleportLocation;
  sky::Ref<sky::Label> portalStatusText;

  void OpenPortal() override;
  void UpdatePortalStatusText();
  void TeleportPlayer(sky::GameObject& player);

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sky::GameObject& other) override;

 private:
  void SetSparkle(bool on);
};

}  // namespace game
