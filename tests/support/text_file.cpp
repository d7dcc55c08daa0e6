/*
 * Reads and writes whole files in binary mode, so line endings stay untranslated, with JSON
 * parsing on top.
 */
#include "tests/support/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace sky::testing {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Json ReadJsonFile(const std::filesystem::path& path) {
  Result<Json> parsed = ParseJson(ReadFile(path), path.filename().string());
  // EXPECT records the failure but lets the test run on, so the caller still gets a value.
  EXPECT_TRUE(parsed) << parsed.message();
  return parsed.value;
}

}  // namespace sky::testing
