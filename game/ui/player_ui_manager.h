#pragma once
// PlayerUIManager: the player's own labels above the character — nickname,
// current height, jumps left — and the pop-up messages that confirm a jump or
// height bonus ("+1 jump", "+0.5m") with a pop-in, hold and pop-out.
//
//   CurrentHeightText  "Height {0} m", game metres ÷ 100 rounded up (250 -> 3)
//   JumpsLeftText      "Jumps left {0}"
//   JumpBonusMessageText   "+{0} jump"
//   HeightBonusMessageText "+{0}m", game metres ÷ 100 in the shortest form
//
// The nickname is the player's own text: it is always shown literally, never
// read as markup.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/ui/components.h"
#include "game/core/links.h"

namespace game {

std::string FormatCurrentHeight(float currentHeight);  // "Height 3 m"
std::string FormatHeightBonus(float amount);           // "+0.5m"
std::string FormatJumpBonus(int amount);               // "+2 jump"

class PlayerUIManager : public sky::Component, public sky::Singleton<PlayerUIManager>, public IPlayerUIManager {
 public:
  sky::Ref<sky::Label> PlayerNickName;
  sky::Ref<sky::Label> CurrentHeightText;
  sky::Ref<sky::Label> JumpsLeftText;
  sky::Ref<sky::Label> HeightBonusMessageText;
  sky::Ref<sky::Label> JumpBonusMessageText;
  sky::Color heightBonusColor{0, 1, 0, 1};
  sky::Color jumpBonusColor{0, 0, 1, 1};
  std::shared_ptr<sky::AudioClip> bonusSoundClip;
  sky::Ref<sky::AudioSource> audioSource;
  float bonusMessageDuration = 2;

  void UpdateCurrentHeight(float currentHeight) override;
  void UpdateJumpsLeft(int jumpsLeft) override;
  void UpdatePlayerNickName();
  void ShowJumpBonusMessage(int amount) override;
  void ShowHeightBonusMessage(float amount) override;

  int messagesShown() const { return messages_; }

  void Awake() override;
  void Start() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void SetNickName(const std::string& name);
  sky::Routine DisplayBonusMessage(sky::Ref<sky::Label> label, std::string text, sky::Color color);
  int messages_ = 0;
};

}  // namespace game
