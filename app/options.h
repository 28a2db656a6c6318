// The command line of the brinewake program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  std::string data_dir;
  std::uint64_t seed = 0;
  bool headless = false;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string scene;
  bool attract = false;
};

}  // namespace app
