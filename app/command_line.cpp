#include "app/command_line.h"

#include "app/subcommands.h"

namespace app {

void add_command_line(CLI::App& cli, Options& opt) {
  cli.set_version_flag("--version", std::string("brinewake ") + k_version);
  cli.add_option("--data-dir", opt.data_dir, "Folder for settings, preferences and the log (default: per-user data folder)");
  cli.add_option("--seed", opt.seed, "Random seed; the same seed replays the same game (default: from the clock)");
  cli.add_flag("--headless", opt.headless, "Run without a window, sound or rendering");
  auto* windowed = cli.add_flag("--windowed", opt.windowed, "Play in a window (the default)");
  cli.add_flag("--fullscreen", opt.fullscreen, "Play full screen")->excludes(windowed);
  cli.add_option_function<std::string>(
         "--size",
         [&](const std::string& s) {
           if (!parse_size(s, opt.width, opt.height))
             throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT, such as 1024x768 (64..16384 each)");
         },
         "Window size in points, WIDTHxHEIGHT (default 1024x768)");
  cli.add_option("--screenshot", opt.screenshot, "Write a PNG of frame --frames (default 1) and exit");
  cli.add_option("--frames", opt.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seconds", opt.seconds, "Stop after this many seconds of game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--scene", opt.scene, "Start in the named scene");
  cli.add_flag("--attract", opt.attract, "Let the autopilot play (the attract mode)");
  cli.add_option("--scores-url", opt.scores_url,
                 "Base address of the global high-score service, such as https://scores.example.org "
                 "(overrides BRINEWAKE_SCORES_URL and brinewake.json; plain http only for loopback)");
  cli.add_flag("--monkey", opt.monkey,
               "Random touches, keys and focus changes from the seed, for as long as the run lasts; "
               "with --attract they come on top of the autopilot's");
  add_subcommands(cli, opt);
}

}  // namespace app
