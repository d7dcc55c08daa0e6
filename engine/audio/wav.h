#pragma once
// 16-bit PCM WAV files of clips (for listening to and checking the generated sounds).
#include <string>

#include "engine/audio/audio_clip.h"

namespace sky {

// Writes a 16-bit file with the clip's channels; samples beyond ±1 are clamped.
// False if it cannot be written.
bool WriteWav(const std::string& path, const AudioClip& clip);
// Reads a 16-bit PCM file (mono, or the first two channels as stereo); nullptr when unreadable.
std::shared_ptr<AudioClip> ReadWav(const std::string& path);

}  // namespace sky
