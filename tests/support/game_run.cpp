/*
 * Each runner builds on the one before: a scripted run becomes a headless run, which becomes one
 * shell line whose output is read back from a file after it ends.
 */
#include "tests/support/game_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/text_file.h"

namespace sky::testing {

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and reopens it: a'b becomes 'a'\''b'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult RunCommand(const std::string& command, const std::filesystem::path& outputFile) {
  // 2>&1 must come after the file redirection, or errors would go to the caller's own output.
  const std::string line = command + " > " + ShellQuoted(outputFile.string()) + " 2>&1";
  const int status = std::system(line.c_str());
  CommandResult result;
  // An exit with 3 gives 3, death by signal 9 gives 137, and a failed launch keeps -1.
  if (status != -1) result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.output = ReadFile(outputFile);
  return result;
}

CommandResult RunHeadlessGame(const std::string& executable, const std::filesystem::path& dataDir,
                              const std::vector<std::string>& args, const std::filesystem::path& outputFile) {
  std::string command = ShellQuoted(executable) + " --headless --data-dir " + ShellQuoted(dataDir.string());
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  return RunCommand(command, outputFile);
}

CommandResult RunScriptedGame(const std::string& executable, const std::filesystem::path& folder, const std::string& name,
                              const std::string& script, std::vector<std::string> args) {
  const std::filesystem::path scriptFile = folder / (name + ".txt");
  WriteFile(scriptFile, script);
  args.insert(args.begin(), {"--input", scriptFile.string()});
  return RunHeadlessGame(executable, folder / "data", args, folder / (name + ".out"));
}

}  // namespace sky::testing
