#include "app/subcommands.h"

namespace app {

void add_subcommands(CLI::App& /*cli*/, Options& /*options*/) {}

std::optional<int> run_subcommand(CLI::App& /*cli*/, const Options& /*options*/) { return std::nullopt; }

}  // namespace app
