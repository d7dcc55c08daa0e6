/*
 * Plays the character's sounds as one-shots through a single source, choosing footsteps at random
 * from the audio stream.
 */
#include "game/core/player_audio.h"

#include "game/core/random_streams.h"

namespace game {

void PlayerAudio::PlayJumpSound() {
  if (playerAudioSource && jumpSound) playerAudioSource->PlayOneShot(jumpSound);
}

void PlayerAudio::PlayLandingSound() {
  if (playerAudioSource && landingSound) playerAudioSource->PlayOneShot(landingSound);
}

void PlayerAudio::PlayFootstep() {
  // An empty list would give the draw a range of 0 to -1.
  if (footstepSounds.empty()) return;
  int i = RandomFor(world(), kAudioStream).Int(0, static_cast<int>(footstepSounds.size()) - 1);
  if (playerAudioSource && footstepSounds[i]) playerAudioSource->PlayOneShot(footstepSounds[i]);
}

}  // namespace game
