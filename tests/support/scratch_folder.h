#pragma once
// A fresh, empty folder under the system's temporary folder for one test,
// removed with everything in it when the object goes (whatever the result).
// A data folder is also the game's persistent data folder while it lives,
// and, when asked, its config folder.
#include <filesystem>
#include <string>

namespace sky::testing {

class ScratchFolder {
 public:
  // Named skyhop_<tag>_ and six random characters; throws when it cannot be made.
  explicit ScratchFolder(const std::string& tag);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the folder.
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

class DataFolder : public ScratchFolder {
 public:
  enum class Config { Untouched, Here };

  explicit DataFolder(const std::string& tag = "data", Config config = Config::Untouched);
  // Puts the data folder (and the config folder it set) back to the default first.
  ~DataFolder();

 private:
  Config config_;
};

}  // namespace sky::testing
