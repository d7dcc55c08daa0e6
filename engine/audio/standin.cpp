/*
 * Returns a new silent clip of 4800 samples for any name.
 */
#include "engine/audio/sounds.h"
namespace sky::Sounds {
std::shared_ptr<AudioClip> Get(std::string_view n) { return AudioClip::Create(std::string(n), std::vector<float>(4800)); }
}  // namespace sky::Sounds
