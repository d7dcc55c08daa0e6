#pragma once
// Runs of a program from a test, the game's executable above all: a shell
// command with its output captured, and the game headless on a data folder.
#include <filesystem>
#include <string>
#include <vector>

namespace sky::testing {

struct CommandResult {
  int code = -1;       // the exit code; 128 + the signal for a killed command
  std::string output;  // what it wrote to its standard output and error
};

// `word` in single quotes for the shell.
std::string ShellQuoted(const std::string& word);

// Runs `command` through the shell, its standard output and error into `outputFile`.
CommandResult RunCommand(const std::string& command, const std::filesystem::path& outputFile);

// Runs the game at `executable` with --headless --data-dir `dataDir` and then
// `args` (each one quoted), its output into `outputFile`.
CommandResult RunHeadlessGame(const std::string& executable, const std::filesystem::path& dataDir,
                              const std::vector<std::string>& args, const std::filesystem::path& outputFile);

// Writes `script` to <folder>/<name>.txt and runs the game at `executable`
// headless on the data folder <folder>/data with --input that script and then
// `args`, its output into <folder>/<name>.out.
CommandResult RunScriptedGame(const std::string& executable, const std::filesystem::path& folder, const std::string& name,
                              const std::string& script, std::vector<std::string> args);

}  // namespace sky::testing
