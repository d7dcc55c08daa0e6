/*
 * Forwards sound and analytics calls to whichever receiver is present, looked up anew on each
 * call; without one the call is dropped silently.
 */
#include "game/world/world_links.h"

#include "game/ui/audio_manager.h"

namespace game {

void PlayCommonSound(const std::string& soundName) {
  if (auto* audio = AudioManager::Instance()) audio->PlayCommonSound(soundName);
}
void LogHeightBonusAnalytics(float height) {
  if (auto* a = Link<IWorldAnalytics>::Get()) a->LogHeightBonus(height);
}
void LogJumpsBonusAnalytics(int jumps) {
  if (auto* a = Link<IWorldAnalytics>::Get()) a->LogJumpsBonus(jumps);
}

}  // namespace game
