/*
 * Makes a uniquely named temporary folder and, for a data folder, points the game's global paths
 * at it while the object lives.
 */
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

#include "engine/core/files.h"

namespace sky::testing {

ScratchFolder::ScratchFolder(const std::string& tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("skyhop_" + tag + "_XXXXXX")).string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder from " + pattern);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

DataFolder::DataFolder(const std::string& tag, Config config) : ScratchFolder(tag), config_(config) {
  Files::SetPersistentDataPath(path().string());
  if (config_ == Config::Here) Files::SetConfigPath(path().string());
}

DataFolder::~DataFolder() {
  Files::SetPersistentDataPath("");
  if (config_ == Config::Here) Files::SetConfigPath("");
}

}  // namespace sky::testing
