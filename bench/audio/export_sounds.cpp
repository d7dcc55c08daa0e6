// Writes every generated sound to OUTPUT_FOLDER/<name>.wav (16-bit mono, 48 kHz)
// and prints its length and peak.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/sounds.h"
#include "engine/audio/wav.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skyhop_export_sounds OUTPUT_FOLDER\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  int status = 0;
  for (std::string_view name : sky::Sounds::Names()) {
    auto clip = sky::Sounds::Generate(name);
    std::string path = (std::filesystem::path(argv[1]) / (std::string(name) + ".wav")).string();
    if (!sky::WriteWav(path, *clip)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      status = 1;
      continue;
    }
    std::printf("%-13s %6.3f s  peak %6.2f dBFS\n", std::string(name).c_str(), clip->length(),
                20 * std::log10(clip->peak()));
  }
  return status;
}
