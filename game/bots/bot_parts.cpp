#include "game/bots/bot_parts.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

void BotAnimator::Awake() {
  animator = GetComponent<CharacterAnimator>();
  if (!animator) sky::Log::Error("BotAnimator: Animator component not found on the object " + name() + ".");
}

void BotDestroy::Update() {
  if (transform().position().y >= yThreshold || gameObject().destroyRequested()) return;
  world().Destroy(&gameObject());
  sky::Log::Info(sky::Format("{0} был уничтожен, так как его Y позиция меньше {1}", name(), yThreshold));
}

void BotAI::OnDestroy(bool sceneUnloading) {
  // On a scene unload everything goes together: nobody is left to count.
  if (sceneUnloading) return;
  onBotDestroyed.Invoke();
}

}  // namespace game
