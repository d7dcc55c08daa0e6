/*
 * Answers each lookup through SaveHook: the bound interface from Get, its component from Owner.
 */
#include "game/save/save_hooks.h"

namespace game {

ISaveGameState* GameStateHook() { return SaveHook<ISaveGameState>::Get(); }
ISaveInput* InputHook() { return SaveHook<ISaveInput>::Get(); }
sky::Component* GameManagerComponent() { return SaveHook<ISaveGameState>::Owner(); }

}  // namespace game
