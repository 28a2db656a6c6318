// Subcommands of the brinewake program besides playing (for players and support).
#pragma once

#include <CLI/CLI.hpp>

#include "app/options.h"

namespace app {

// Adds each subcommand to the command line. After parsing, run_subcommand runs the chosen one and
// returns its exit code, or nothing when no subcommand was chosen.
void add_subcommands(CLI::App& cli, Options& options);
std::optional<int> run_subcommand(CLI::App& cli, const Options& options);

}  // namespace app
