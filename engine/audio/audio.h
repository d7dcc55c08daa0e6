#pragma once
// STAND-IN (until the audio module lands on main)
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sounds.h"
