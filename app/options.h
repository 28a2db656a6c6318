// The command line of the brinewake program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct Options {
  std::string data_dir;
  std::uint64_t seed = 0;
  bool headless = false;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string scene;
  bool attract = false;
  bool monkey = false;  // seeded random touches, keys and focus changes
  std::string scores_url;  // the high-score service's base address, when given
  bool low_quality = false;
  bool show_paths = false;  // draws the aircraft's flight paths and drop zones, for tuning
  // Window mode.
  bool windowed = false;
  bool fullscreen = false;
  int width = 1024;
  int height = 768;
  bool size_given = false;  // --size: this run's size, not the remembered one
  std::string screenshot;  // PNG of frame --frames (default 1), then exit
};

// The largest --frames and --seconds: far beyond any run a person waits for, and small enough
// that a frame count and the game clock stay exact.
inline constexpr long long k_max_frames = 1'000'000'000;
inline constexpr double k_max_seconds = 1'000'000;

// A whole number written in decimal: an optional "-" and digits, without a "+", spaces, leading
// zeros or anything else, from min to max. Nothing for anything else.
std::optional<long long> parse_whole(std::string_view text, long long min, long long max);
std::optional<std::uint64_t> parse_seed(std::string_view text);
// A finite number of seconds from 0 to max ("0.5", "600", "1e3").
std::optional<double> parse_seconds(std::string_view text, double max);
// "1280x720" → width and height, each from 64 to 16384; false for anything else.
bool parse_size(const std::string& text, int& width, int& height);
// The text a person typed, quoted for an error message and cut when long.
std::string quoted(std::string_view text);

}  // namespace app
