// Writes every sound of the game's set to OUTPUT_FOLDER/<name>.wav (16-bit,
// 48 kHz, the clip's channels) and prints its channels, length, peak and RMS.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/sound_bank.h"
#include "engine/audio/wav.h"
#include "game/core/sound_set.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skyhop_export_sounds OUTPUT_FOLDER\n");
    return 2;
  }
  // With an error code given, a folder that cannot be made does not throw; the failure shows up
  // when the files are written.
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  game::RegisterSoundSet();
  int status = 0;
  for (std::string_view name : game::SoundSetNames()) {
    auto clip = sky::SoundBank::Generate(name);
    std::string path = (std::filesystem::path(argv[1]) / (std::string(name) + ".wav")).string();
    if (!sky::WriteWav(path, *clip)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      // One failed file does not stop the rest, but the exit status stays 1.
      status = 1;
      continue;
    }
    double sum = 0;
    for (float v : clip->samples()) sum += static_cast<double>(v) * v;
    // Samples 0.5 and -0.5 sum to 0.5 squared, giving an RMS of 0.5, printed as -6.02 dBFS. An
    // empty clip skips the division by zero and prints -inf.
    double rms = clip->samples().empty() ? 0 : std::sqrt(sum / static_cast<double>(clip->samples().size()));
    std::printf("%-13s %d ch %8.3f s  peak %6.2f dBFS  RMS %6.2f dBFS\n", std::string(name).c_str(),
                clip->channels(), clip->length(), 20 * std::log10(clip->peak()), 20 * std::log10(rms));
  }
  return status;
}
