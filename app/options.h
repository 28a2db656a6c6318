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
  bool monkey = false;
  std::string scores_url;  // the high-score service's base address, when given  // seeded random touches, keys and focus changes
  // Window mode.
  bool windowed = false;
  bool fullscreen = false;
  int width = 1024;
  int height = 768;
  std::string screenshot;  // PNG of frame --frames (default 1), then exit
};

// "1280x720" → width and height; false for anything else.
bool parse_size(const std::string& text, int& width, int& height);

}  // namespace app
