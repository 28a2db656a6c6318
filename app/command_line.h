// The brinewake program's command line: its options and subcommands, on a CLI11 parser.
#pragma once

#include <CLI/CLI.hpp>

#include "app/options.h"

namespace app {

inline constexpr const char* k_version = "0.1.0";
inline constexpr const char* k_description = "Brinewake: sink the ships crossing the lanes from your submarine.";

// Every option fills `opt`; the subcommands are added too (see subcommands.h for running them).
void add_command_line(CLI::App& cli, Options& opt);

}  // namespace app
