// The frame loop: input, the scene's frame, preferences, automation commands.
#pragma once
#include "app/options.h"

namespace app {

// Runs the game with the given options; returns the process exit code.
int Run(const Options& options);

}  // namespace app
