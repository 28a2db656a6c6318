/*
 * Binds the command line to an Options struct: plain options store straight into it, while the
 * seed, size, frames and seconds go through callbacks that parse the text first. A callback that
 * cannot use its text throws a CLI::ValidationError, which main catches as a parse error and turns
 * into the exit code, before a world or a window exists. The options and callbacks hold references
 * to opt, so it must outlive the parse.
 */
#include "app/command_line.h"

#include "app/subcommands.h"

namespace app {

void add_command_line(CLI::App& cli, Options& opt) {
  cli.set_version_flag("--version", std::string("brinewake ") + k_version);
  cli.add_option("--data-dir", opt.data_dir, "Folder for settings, preferences and the log (default: per-user data folder)");
  cli.add_option_function<std::string>(
      "--seed",
      [&](const std::string& s) {
        auto v = parse_seed(s);
        if (!v) throw CLI::ValidationError("--seed", "expected a whole number from 0 to 18446744073709551615, got " + app::quoted(s));
        opt.seed = *v;
      },
      "Random seed; the same seed replays the same game (default: from the clock)");
  cli.add_flag("--headless", opt.headless, "Run without a window, sound or rendering");
  auto* windowed = cli.add_flag("--windowed", opt.windowed, "Play in a window (the default)");
  // CLI11 makes the exclusion hold both ways, so the two flags together are an error in either
  // order. With neither, start() uses the stored Fullscreen setting.
  cli.add_flag("--fullscreen", opt.fullscreen, "Play full screen")->excludes(windowed);
  cli.add_option_function<std::string>(
         "--size",
         [&](const std::string& s) {
           if (!parse_size(s, opt.width, opt.height))
             throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT, such as 1024x768, each from 64 to 16384, got " + app::quoted(s));
           // Set only after a good parse: start() looks up the remembered window size when this is
           // false, so a typed 1024x768 still wins over a stored 800x600.
           opt.size_given = true;
         },
         "Window size in points, WIDTHxHEIGHT (default: as the window was left, else 1024x768)");
  cli.add_option("--screenshot", opt.screenshot, "Write a PNG of frame --frames (default 1) and exit");
  cli.add_option_function<std::string>(
      "--frames",
      [&](const std::string& s) {
        auto v = parse_whole(s, 0, k_max_frames);
        if (!v) throw CLI::ValidationError("--frames", "expected a whole number of frames from 0 to 1000000000, got " + app::quoted(s));
        // The upper limit of 1000000000 fits even a 32-bit long. With --screenshot this also picks
        // the frame: --frames 120 captures frame 120 and ends there, while 0 captures frame 1.
        opt.frames = static_cast<long>(*v);
      },
      "Stop after this many frames (0 to 1000000000)");
  cli.add_option_function<std::string>(
      "--seconds",
      [&](const std::string& s) {
        auto v = parse_seconds(s, k_max_seconds);
        if (!v) throw CLI::ValidationError("--seconds", "expected a number of seconds from 0 to 1000000, got " + app::quoted(s));
        opt.seconds = *v;
      },
      "Stop after this many seconds of game time (0 to 1000000)");
  cli.add_option("--scene", opt.scene, "Start in the named scene");
  cli.add_flag("--attract", opt.attract, "Let the autopilot play (the attract mode)");
  cli.add_flag("--monkey", opt.monkey,
               "Random touches, keys and focus changes from the seed, for as long as the run lasts; "
               "with --attract they come on top of the autopilot's");
  cli.add_flag("--low-quality", opt.low_quality,
               "Simpler shading and fewer sea layers for slow machines, for this run (the settings page stores it)");
  cli.add_flag("--show-paths", opt.show_paths, "Draw the aircraft's flight paths and drop zones (for tuning)");
  cli.add_option("--scores-url", opt.scores_url,
                 "Base address of the global high-score service, such as https://scores.example.org "
                 "(overrides BRINEWAKE_SCORES_URL and brinewake.json; plain http only for loopback)");
  add_subcommands(cli, opt);
}

}  // namespace app
