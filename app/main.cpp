// brinewake: the game. Parses the command line, makes the world with its systems, and runs frames
// until the player quits or the asked-for frames or seconds have run.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "app/options.h"
#include "app/subcommands.h"
#include "content/catalogue.h"
#include "engine/engine.h"
#include "engine/platform/headless_platform.h"

namespace {

constexpr const char* k_version = "0.1.0";
// A headless run with no --frames or --seconds stops after this much game time.
constexpr double k_default_headless_seconds = 60.0;

int play(const app::Options& opt) {
  auto catalogue = content::catalogue();
  std::string scene = opt.scene;
  if (scene.empty()) scene = catalogue->find_scene(content::k_first_scene) ? content::k_first_scene : "empty";
  if (!catalogue->find_scene(scene)) {
    std::string known;
    for (const auto& s : catalogue->scene_names()) known += (known.empty() ? "" : ", ") + s;
    std::fprintf(stderr, "brinewake: no scene named '%s' (scenes: %s)\n", scene.c_str(), known.c_str());
    return 2;
  }

  engine::WorldDesc wd;
  wd.data_dir = opt.data_dir;
  wd.seed = opt.seed;
  engine::World world(wd, catalogue);

  // No window backend is built into this program yet: every run is headless.
  bool headless = true;
  if (!opt.headless) world.log().info("brinewake: no window backend available; running headless");
  engine::install_systems(world, engine::SystemsDesc{.headless = headless});
  engine::HeadlessPlatform platform;

  long max_frames = -1;
  double max_seconds = -1;
  if (opt.frames) max_frames = *opt.frames;
  if (opt.seconds) max_seconds = *opt.seconds;
  if (headless && max_frames < 0 && max_seconds < 0) max_seconds = k_default_headless_seconds;

  world.load_scene(scene);
  long frames = 0;
  while (platform.poll(world)) {
    world.frame(platform.frame_seconds());
    ++frames;
    if (world.quit_requested()) break;
    if (max_frames >= 0 && frames >= max_frames) break;
    if (max_seconds >= 0 && world.clock().time() + 1e-9 >= max_seconds) break;
  }
  world.shutdown();
  std::printf("brinewake: %ld frames, %.2f s of game time, scene '%s'\n", frames, world.clock().time(),
              world.scene_name().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Brinewake: sink the ships crossing the lanes from your submarine."};
  cli.set_version_flag("--version", std::string("brinewake ") + k_version);
  app::Options opt;
  cli.add_option("--data-dir", opt.data_dir, "Folder for settings, preferences and the log (default: per-user data folder)");
  cli.add_option("--seed", opt.seed, "Random seed; the same seed replays the same game (default: from the clock)");
  cli.add_flag("--headless", opt.headless, "Run without a window, sound or rendering");
  cli.add_option("--frames", opt.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seconds", opt.seconds, "Stop after this many seconds of game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--scene", opt.scene, "Start in the named scene");
  app::add_subcommands(cli, opt);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (auto rc = app::run_subcommand(cli, opt)) return *rc;
  return play(opt);
}
