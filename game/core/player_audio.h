/*
 * Declares a component whose source and clips may be left unset, since a sound with either one
 * missing is skipped and the game carries on.
 */
#pragma once
// The character's jump, landing and footstep sounds.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "game/core/engine_api.h"

namespace game {

class PlayerAudio : public sky::Component {
 public:
  sky::Ref<sky::AudioSource> playerAudioSource;
  std::shared_ptr<sky::AudioClip> jumpSound;
  std::shared_ptr<sky::AudioClip> landingSound;
  std::vector<std::shared_ptr<sky::AudioClip>> footstepSounds;

  void PlayJumpSound();
  void PlayLandingSound();
  void PlayFootstep();
};

}  // namespace game
