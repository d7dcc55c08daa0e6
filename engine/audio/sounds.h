#pragma once
// STAND-IN (until the audio module lands on main).
#include <memory>
#include <string_view>
#include "engine/audio/audio_clip.h"
namespace sky::Sounds {
std::shared_ptr<AudioClip> Get(std::string_view name);
}
