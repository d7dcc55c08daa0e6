#pragma once
// Whole files as text, byte for byte.
#include <filesystem>
#include <string>

#include "engine/core/json.h"

namespace sky::testing {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Replaces the file with `text`.
void WriteFile(const std::filesystem::path& path, const std::string& text);
inline bool Exists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

// The file parsed as JSON; a missing or broken file fails the test with the
// parser's reason and gives null.
Json ReadJsonFile(const std::filesystem::path& path);

}  // namespace sky::testing
