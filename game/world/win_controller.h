#pragma once
// The win zone on a skyscraper's roof. The player arriving earns `winValue`
// wins, is sent down to `teleportLocation`, sees the win animation, and is
// asked whether to keep the maximum jump height for a rewarded advertisement
// ("yes": the advertisement decides; "no", or no advertisement: back to 100
// game metres). A bot arriving earns the wins, has its jumps reset and is
// sent down too. A `oneTimeWin` zone removes itself after its first win; with
// the player's question open it waits until the question is answered (a bot
// arriving meanwhile only marks it spent), so the question can always be
// answered and no button keeps a handler of a destroyed zone. Without its
// question panel the zone still gives its wins and sends the winner down,
// logs the missing references, and leaves the controls on. Until the
// keep-height answer is known, saves record the height a "no" leaves.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"
#include "game/world/bonus_visuals.h"

namespace game {

class WinController : public sky::Component {
 public:
  bool oneTimeWin = false;
  std::int32_t winValue = 1;
  sky::Ref<sky::GameObject> teleportLocation;
  sky::Ref<sky::GameObject> confirmationOverlay;
  sky::Ref<sky::Button> yesButton, noButton;
  sky::Ref<sky::Label> confirmationText;
  sky::Ref<sky::GameObject> mainGameCanvas;
  sky::Ref<BonusAnimationUI> winAnimationUITemplate;
  sky::Ref<sky::Label> winValueText;
  bool adInProgress = false;

  void OnYesButtonClicked();
  void OnNoButtonClicked();
  void HandleBotInteraction(sky::GameObject& botObj);
  void TeleportPlayer(sky::GameObject& obj);
  void PlayWinAnimation();
  void UpdateWinValueText();

  // A single-use zone that has had its win and waits for the question to close.
  bool spent() const { return spent_; }

  void Start() override;
  void OnTriggerEnter(sky::GameObject& other) override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  sky::Routine HandleWinInteraction(sky::Ref<sky::GameObject> playerObj);
  sky::Routine ShowRewardedAd();
  void AttachAnswers();
  void DetachAnswers();
  void SpendOneTimeZone();
  // The question's panel, text and both answers are set.
  bool HasQuestion() const;
  static void GiveControlsBack();

  int yesListener_ = 0, noListener_ = 0;
  sky::Ref<sky::Button> yesAttached_, noAttached_;
  bool spent_ = false;
  std::string logLine_;  // kept: a bot crossing the zone writes a line each time
};

}  // namespace game
