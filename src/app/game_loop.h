// The frame loop: input, the scene's frame, preferences, automation commands.
#pragma once
#include <string>

#include "app/options.h"

namespace app {

// Runs the game with the given options; returns the process exit code.
// In the browser it starts the page's frames and returns only when the game cannot start.
int Run(const Options& options);

// The --dump JSON of the running game, for the page's script; "" when none runs.
std::string CurrentDump();

}  // namespace app
