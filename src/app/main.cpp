// Ragyard: a 2D ragdoll physics sandbox.
#include <cstdio>

#include "app/flags.h"
#include "app/game_loop.h"
#include "app/options.h"
#include "platform/core/log.h"

// Parses the command line, then prints help or hands the options to the game loop, whose result
// becomes the exit code.
int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "ragyard: %s\n", ry::Log::Printable(error).c_str());
    return 2;
  }
  // Reached only when parsing succeeded, so a failed parse exits with 2 even if help was
  // requested.
  if (options.help) {
    std::fputs(app::UsageText().c_str(), stdout);
    return 0;
  }
  return app::Run(options);
}
