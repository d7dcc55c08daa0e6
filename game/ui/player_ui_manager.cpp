/*
 * Writes the player's name, height and remaining jumps into labels, and plays short animated bonus
 * messages. Start fills the labels from GameManager and hides the message labels; after that,
 * callers push new values through the Update and Show methods. Both Show methods format their
 * amount and start the same coroutine, which pops the label in, waits, and shrinks it away.
 */
#include "game/ui/player_ui_manager.h"

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "game/core/game_manager.h"
#include "game/save/game_restart_manager.h"
#include "game/ui/height_text.h"

namespace game {

std::string FormatCurrentHeight(float currentHeight) {
  return sky::Format("Height {0} m", ShownMetres(currentHeight / 100.0f));
}
// Divides by 100 without the rounding up that the height label gets, so 50 reads "+0.5m".
std::string FormatHeightBonus(float amount) { return "+" + sky::FormatReal(amount / 100.0f) + "m"; }
std::string FormatJumpBonus(int amount) { return sky::Format("+{0} jump", amount); }

void PlayerUIManager::Awake() {
  // A second instance stops here, so it neither takes over the link nor gets tracked for restarts.
  if (!ClaimInstance(*this)) return;
  Link<IPlayerUIManager>::Bind(this, *this);
  GameRestartManager::Track(RestartTarget::PlayerUIManager, *this);
}

void PlayerUIManager::OnDestroy(bool) { Link<IPlayerUIManager>::Unbind(this); }

void PlayerUIManager::Start() {
  // A missing label is logged but does not stop the setup, because each later use checks its own
  // label.
  if (!PlayerNickName || !CurrentHeightText || !JumpsLeftText || !HeightBonusMessageText || !JumpBonusMessageText)
    sky::Log::Error("PlayerUIManager: Все UI-элементы должны быть назначены в Inspector.");

  // Replaces whatever audioSource held with the source on this object, adding one if there is
  // none.
  audioSource = GetComponent<sky::AudioSource>();
  if (!audioSource) audioSource = &gameObject().AddComponent<sky::AudioSource>();

  GameManager* gm = GameManager::Instance();
  if (gm) {
    SetNickName(gm->playerName);
  } else {
    sky::Log::Error("PlayerUIManager: GameManager.Instance не найден.");
    SetNickName("Player Unknown");
  }
  // Without a GameManager the labels still get a defined text, with zero jumps and zero height.
  UpdateJumpsLeft(gm ? gm->JumpsLeft : 0);
  UpdateCurrentHeight(gm ? gm->CurrentHeight() : 0.0f);

  if (HeightBonusMessageText) HeightBonusMessageText->gameObject().SetActive(false);
  if (JumpBonusMessageText) JumpBonusMessageText->gameObject().SetActive(false);
}

void PlayerUIManager::SetNickName(const std::string& name) {
  if (!PlayerNickName) return;
  PlayerNickName->richText = false;  // a player's name is never markup
  PlayerNickName->SetText(name);
}

void PlayerUIManager::UpdatePlayerNickName() {
  GameManager* gm = GameManager::Instance();
  SetNickName(gm ? gm->playerName : std::string());
}

void PlayerUIManager::UpdateCurrentHeight(float currentHeight) {
  if (CurrentHeightText) CurrentHeightText->SetText(FormatCurrentHeight(currentHeight));
}

void PlayerUIManager::UpdateJumpsLeft(int jumpsLeft) {
  if (JumpsLeftText) JumpsLeftText->SetText(sky::Format("Jumps left {0}", jumpsLeft));
}

void PlayerUIManager::ShowJumpBonusMessage(int amount) {
  if (!JumpBonusMessageText) {
    sky::Log::Error("ShowJumpBonusMessage: JumpBonusMessageText не назначен.");
    return;
  }
  StartCoroutine(DisplayBonusMessage(JumpBonusMessageText, FormatJumpBonus(amount), jumpBonusColor));
}

void PlayerUIManager::ShowHeightBonusMessage(float amount) {
  if (!HeightBonusMessageText) {
    sky::Log::Error("ShowHeightBonusMessage: HeightBonusMessageText не назначен.");
    return;
  }
  StartCoroutine(DisplayBonusMessage(HeightBonusMessageText, FormatHeightBonus(amount), heightBonusColor));
}

// The label reference and the text are taken by value because the coroutine outlives the call that
// started it; a reference to the caller's temporary string would dangle after the wait.
sky::Routine PlayerUIManager::DisplayBonusMessage(sky::Ref<sky::Label> label, std::string text, sky::Color color) {
  if (!label) {
    sky::Log::Error("DisplayBonusMessage: messageText is null.");
    co_return;
  }
  ++messages_;
  label->SetText(std::move(text));
  label->color = color;
  label->gameObject().SetActive(true);
  // Starting from zero scale makes the pop-in visible, and also resets a label that an earlier
  // message left at another scale.
  label->transform().SetLocalScale(sky::Vec3(0));
  sky::Tween::Scale(label->transform(), 1.0f, 0.5f).SetEase(sky::Ease::OutBack);
  if (audioSource && bonusSoundClip) audioSource->PlayOneShot(bonusSoundClip);

  // The wait starts together with the pop-in: with the default 2 seconds, 0.5 go to growing and
  // about 1.5 to holding, and the label is hidden after about 2.5.
  co_await sky::WaitForSeconds(bonusMessageDuration);
  // The label may have been destroyed during the wait, so it is checked again before use.
  if (!label) co_return;
  sky::Ref<sky::Label> ref = label;
  // The callback captures the label reference and not the manager, and resolves it again because
  // the label can also vanish during the shrink.
  sky::Tween::Scale(label->transform(), 0.0f, 0.5f).SetEase(sky::Ease::InBack).OnComplete([ref] {
    if (sky::Label* l = ref.get()) l->gameObject().SetActive(false);
  });
}

}  // namespace game
