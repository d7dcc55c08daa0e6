#pragma once
// The command line of the skyhop executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skyhop {

struct Options {
  bool windowed = true;  // false: fullscreen
  int width = 1280;
  int height = 720;
  bool sizeGiven = false;  // --size was on the command line
  bool phone = false;
  std::string dataDir;  // empty: the XDG folders
  std::optional<std::uint64_t> seed;
  bool headless = false;
  std::optional<long long> frames;
  std::optional<float> fixedDt;  // headless default 1/60
  std::string inputFile;
  std::string recordFile;
  std::string dumpStateFile;
  std::string screenshotFile;
  std::string logFile;
  std::string adsMode;  // empty: the setting's default
  std::string quality;  // low, medium or high for this run; empty: the saved preference
  bool version = false;
  bool help = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace skyhop
