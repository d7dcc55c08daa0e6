/*
 * Turns the command line into options and runs the game with them, passing its result on as the
 * exit code; a bad argument ends with 2, help or version with 0.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"
#include "skyhop_version.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  skyhop::ParseResult parsed = skyhop::ParseOptions(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "skyhop: %s\n\n%s", parsed.error.c_str(), skyhop::Usage().c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(skyhop::Usage().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("skyhop %s\n", SKYHOP_VERSION_TEXT);
    return 0;
  }
  return skyhop::RunGame(parsed.options);
}
