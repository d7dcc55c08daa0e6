#pragma once
// The climbing shortcut: a trigger zone at the foot of a skyscraper that
// offers to carry the player up to `climbingTeleportLocation` (a high ledge)
// for a rewarded advertisement.
//
// The player entering hides the HUD (`mainGameCanvas`) and opens the question
// "Do you want to climb the skyscraper by watching an ad?"; the controls stay
// on. Either answer is reported to analytics and requests a rewarded
// advertisement: after "yes" a watched one teleports the character (mover
// off, position, mover on; rotation kept), after "no" it is shown all the
// same and nothing moves. Every answer of the service brings the HUD and the
// controls back. Leaving the zone with the question open cancels it (panel
// closed, HUD back, nothing reported). A `oneTimeBonus` zone removes itself
// after its first teleport.
//
// Beyond the plain rules: without the advertisement service the zone takes
// the failed advertisement's path (HUD and controls back); a climb granted
// with no object tagged "Player" is logged and skipped; and the zone detaches
// its answers from the buttons when it is destroyed, closing a question left
// open (not on a scene reload, which takes the panel too).
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"
#include "game/core/links.h"

namespace game {

// Analytics' side of the shortcut ("reward_climbing_used" with "status"
// "accepted" or "declined" and the zone's object name). Analytics binds it:
//   game::Link<game::IClimbingAnalytics>::Bind(this, *this);
class IClimbingAnalytics {
 public:
  virtual ~IClimbingAnalytics() = default;
  virtual void LogClimbingReward(bool accepted, const std::string& objectName) = 0;
};

class ClimbingBonusController : public sky::Component {
 public:
  bool oneTimeBonus = false;
  sky::Ref<sky::GameObject> climbingTeleportLocation;
  sky::Ref<sky::GameObject> adOverlay;
  sky::Ref<sky::GameObject> confirmationOverlay;
  sky::Ref<sky::Button> yesButton, noButton;
  sky::Ref<sky::Label> confirmationText;
  sky::Ref<sky::GameObject> mainGameCanvas;
  bool adInProgress = false;
  sky::RoutineHandle currentInteractionRoutine;

  void OnYesButtonClicked();
  void OnNoButtonClicked();
  void GrantBonusAndTeleport(sky::GameObject* playerObj, bool saveClimbingHeight);
  void TeleportPlayer(sky::GameObject& obj);

  void Start() override;
  void OnTriggerEnter(sky::GameObject& other) override;
  void OnTriggerExit(sky::GameObject& other) override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  sky::Routine HandleBonusInteraction(sky::Ref<sky::GameObject> playerObj);
  sky::Routine ShowRewardedAd(bool saveClimbingHeight);
  void AttachAnswers();
  void DetachAnswers();
  void ShowHud(bool shown);
  // The way out of a failed or impossible advertisement.
  void FailedAdvertisement();
  static void GiveControlsBack();

  int yesListener_ = 0, noListener_ = 0;
  sky::Ref<sky::Button> yesAttached_, noAttached_;
  bool ready_ = false;
};

}  // namespace game
