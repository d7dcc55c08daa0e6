/*
 * Builds the bots' random stream from the run's seed and kBotsStream.
 */
#include "game/bots/bot_random.h"

#include "game/core/random_streams.h"

namespace game {

BotRandom::BotRandom(sky::World&) : rng_(sky::Random::seed(), kBotsStream) {}

}  // namespace game
