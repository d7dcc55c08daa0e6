#pragma once
// The generated background music: a stereo loop of six eight-bar sections at
// 90 beats a minute (48 bars, 128 s before it repeats) that joins seamlessly
// end to start:
//   A  "morning"   C Am F G C Em Dm G      pad, plucked arpeggio, bass, the lead's theme
//   B  "climb"     F G Em Am Dm G C C      a rising answer, soft shaker on the off-beats
//   C  "up high"   Am F C G Am F G G       sixteenth arpeggio, a soft kick, the lead at its highest
//   D  "clouds"    Fmaj7 Em7 Dm7 G ×2      breakdown: long bass, bells, the lead only at the end
//   A' "again"     as A                    the theme answered anew, a lower second voice, sixteenths
//   E  "way back"  Dm G Em Am F G C G      the turn back to A
// Voices are placed across the stereo field: the pad wide (a chorus on each
// side), the arpeggio alternating left and right, bass and kick in the
// middle, the lead a little right with its echo on the left.
#include <vector>

namespace game {

constexpr int kMusicBars = 48;
constexpr int kMusicBeatFrames = 32000;  // 90 beats a minute at 48 kHz
constexpr int kMusicFrames = kMusicBars * 4 * kMusicBeatFrames;

// Interleaved stereo samples at 48 kHz, kMusicFrames frames.
std::vector<float> MakeMusic();

}  // namespace game
