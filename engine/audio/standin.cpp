#include "engine/audio/audio.h"
namespace sky::Sounds { std::shared_ptr<AudioClip> Get(std::string_view n) { auto c = std::make_shared<AudioClip>(); c->name = n; return c; } }
