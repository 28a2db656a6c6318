// brinewake: the game. Parses the command line, makes the world with its systems, and runs frames
// until the player quits or the asked-for frames or seconds have run.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "app/options.h"
#include "app/session.h"
#include "app/subcommands.h"
#include "content/catalogue.h"
#include "engine/core/paths.h"
#include "engine/engine.h"
#include "engine/platform/headless_platform.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "game/battle/game.h"
#include "game/battle/names.h"

namespace {

constexpr const char* k_version = "0.1.0";
// A run nobody can watch (headless, or offscreen without a display) with no --frames or
// --seconds stops after this much game time.
constexpr double k_unattended_seconds = 60.0;

[[maybe_unused]] bool display_present() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d != nullptr && *d != 0) || (w != nullptr && *w != 0);
}

// One run of the game: the window, the world and the frame loop's counters. Lives on the heap,
// since in a browser the page calls frame() from its own loop after main has returned.
struct Run {
  std::unique_ptr<engine::SdlPlatform> window;
  engine::HeadlessPlatform headless;
  std::unique_ptr<engine::World> world;
  engine::Platform* platform = nullptr;
  engine::RenderSystem* render = nullptr;
  std::string screenshot;
  long max_frames = -1;
  double max_seconds = -1;
  long shot_frame = -1;
  long frames = 0;
  int rc = 0;
  app::FrameTimer timer;

  // Runs one frame; false once the run is over.
  bool frame() {
    if (!platform->poll(*world)) return false;
    if (frames + 1 == shot_frame) render->capture_next_frame();
    timer.begin();
    world->frame(platform->frame_seconds());
    timer.end();
    ++frames;
    if (frames == shot_frame) write_screenshot();
    if (world->quit_requested()) return false;
    if (max_frames >= 0 && frames >= max_frames) return false;
    if (max_seconds >= 0 && world->clock().time() + 1e-9 >= max_seconds) return false;
    return true;
  }

  void write_screenshot() {
    std::string error;
    const engine::Image* img = render->captured();
    if (img == nullptr) {
      std::fprintf(stderr, "brinewake: frame %ld could not be read back\n", frames);
      rc = 1;
    } else if (!engine::write_png(screenshot, *img, &error)) {
      std::fprintf(stderr, "brinewake: %s\n", error.c_str());
      rc = 1;
    } else {
      std::printf("brinewake: wrote %s (frame %ld, %dx%d)\n", screenshot.c_str(), frames, img->width, img->height);
    }
  }

  int finish() {
    world->shutdown();
    std::fputs(app::battle_summary(*world, frames, timer).c_str(), stdout);
    return rc;
  }
};

// Sets up a run; nullptr with *rc set when it cannot start.
std::unique_ptr<Run> start(const app::Options& opt, int* rc) {
  auto catalogue = content::catalogue();
  std::string scene = opt.scene;
  if (scene.empty()) scene = catalogue->find_scene(content::k_first_scene) ? content::k_first_scene : "empty";
  if (!catalogue->find_scene(scene)) {
    std::string known;
    for (const auto& s : catalogue->scene_names()) known += (known.empty() ? "" : ", ") + s;
    std::fprintf(stderr, "brinewake: no scene named '%s' (scenes: %s)\n", scene.c_str(), known.c_str());
    *rc = 2;
    return nullptr;
  }

  auto run = std::make_unique<Run>();
  // The window comes first: its GL context is what the renderer draws with.
  bool unattended = opt.headless;
  if (!opt.headless) {
#ifndef __EMSCRIPTEN__
    // A browser always has its canvas; elsewhere a run without a display plays offscreen.
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    if (!display_present() && (forced == nullptr || *forced == 0)) {
      std::printf("brinewake: no display found; playing offscreen (SDL_VIDEODRIVER=offscreen)\n");
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
#endif
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool offscreen = driver != nullptr && std::string(driver) == "offscreen";
    // Nobody hears an offscreen run: no sound device is opened for it.
    if (offscreen && std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SdlPlatformDesc pd{.width = opt.width,
                               .height = opt.height,
                               .fullscreen = opt.fullscreen && !opt.windowed,
                               // Offscreen runs and screenshots step a fixed 1/60 s, so frame N is
                               // the same picture every time.
                               .fixed_frame_seconds = (offscreen || !opt.screenshot.empty()) ? 1.0f / 60.0f : 0.0f};
    std::string error;
    run->window = engine::SdlPlatform::create(pd, &error);
    if (!run->window) {
      std::fprintf(stderr, "brinewake: cannot open a window (%s); running headless\n", error.c_str());
      unattended = true;
    } else if (run->window->offscreen()) {
      unattended = true;
    }
  }
  // Nobody can play a run that nobody can watch: without a given scene it is the attract mode,
  // the autopilot playing a Classic battle.
  bool attract = opt.attract;
  if (unattended && !opt.headless && opt.scene.empty() && opt.screenshot.empty()) {
    scene = battle::names::gamescene;
    attract = true;
    std::printf("brinewake: nobody can play this run; the attract mode plays a Classic battle\n");
  }
  if (!opt.screenshot.empty() && !run->window) {
    std::fprintf(stderr, "brinewake: --screenshot needs a renderer; it cannot be used headless\n");
    *rc = 2;
    return nullptr;
  }

  engine::WorldDesc wd;
  wd.data_dir = opt.data_dir;
  wd.seed = opt.seed;
  run->world = std::make_unique<engine::World>(wd, catalogue);
  engine::World& world = *run->world;
  run->platform = run->window ? static_cast<engine::Platform*>(run->window.get()) : &run->headless;
  engine::install_systems(world, engine::SystemsDesc{.headless = !run->window, .platform = run->window.get()});
  if (run->window) world.log().info("brinewake: window on " + run->window->name());
  run->render = engine::renderer(world);
  if (!opt.screenshot.empty() && (run->render == nullptr || !run->render->draws())) {
    std::fprintf(stderr, "brinewake: --screenshot: the renderer could not start (see the log)\n");
    *rc = 1;
    return nullptr;
  }

  run->screenshot = opt.screenshot;
  if (opt.frames) run->max_frames = *opt.frames;
  if (opt.seconds) run->max_seconds = *opt.seconds;
  if (!opt.screenshot.empty()) {
    run->shot_frame = run->max_frames > 0 ? run->max_frames : 1;
    run->max_frames = run->shot_frame;
  }
  if (unattended && run->max_frames < 0 && run->max_seconds < 0) {
    run->max_seconds = k_unattended_seconds;
    if (run->window) std::printf("brinewake: nobody can watch an offscreen run; stopping after %.0f s of game time\n", run->max_seconds);
  }

  if (scene != content::k_first_scene) app::start_without_boot(world);
  if (attract) app::attach_autopilot(world);
  world.load_scene(scene);
  return run;
}

#ifdef __EMSCRIPTEN__
// The run the page is playing, for the two questions below.
Run* g_page_run = nullptr;
#endif

int play(const app::Options& opt) {
  int rc = 0;
#ifdef __EMSCRIPTEN__
  // The page keeps the data folder in IndexedDB and copies each saved file there.
  engine::set_file_saved_hook([](const std::filesystem::path&) {
    EM_ASM({ if (Module.brinewakeSaved) Module.brinewakeSaved(); });
  });
#endif
  std::unique_ptr<Run> run = start(opt, &rc);
  if (!run) return rc;
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: it calls one frame per display refresh, and main returns at once.
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto* r = static_cast<Run*>(arg);
        bool more = r->frame();
        if (r->frames == 1) EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
        if (more) return;
        emscripten_cancel_main_loop();
        r->finish();
        g_page_run = nullptr;
        delete r;
      },
      g_page_run = run.release(), 0, 0);
  return 0;
#else
  while (run->frame()) {
  }
  return run->finish();
#endif
}

}  // namespace

#ifdef __EMSCRIPTEN__
// What the page (and its test) can ask the game: the scene on screen, and whether a battle is on.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brinewake_scene() {
  return g_page_run != nullptr ? g_page_run->world->scene_name().c_str() : "";
}
extern "C" EMSCRIPTEN_KEEPALIVE int brinewake_battle_running() { return Game::game_running() ? 1 : 0; }
#endif

int main(int argc, char** argv) {
  CLI::App cli{"Brinewake: sink the ships crossing the lanes from your submarine."};
  cli.set_version_flag("--version", std::string("brinewake ") + k_version);
  app::Options opt;
  cli.add_option("--data-dir", opt.data_dir, "Folder for settings, preferences and the log (default: per-user data folder)");
  cli.add_option("--seed", opt.seed, "Random seed; the same seed replays the same game (default: from the clock)");
  cli.add_flag("--headless", opt.headless, "Run without a window, sound or rendering");
  auto* windowed = cli.add_flag("--windowed", opt.windowed, "Play in a window (the default)");
  cli.add_flag("--fullscreen", opt.fullscreen, "Play full screen")->excludes(windowed);
  cli.add_option_function<std::string>(
         "--size",
         [&](const std::string& s) {
           if (!app::parse_size(s, opt.width, opt.height))
             throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT, such as 1024x768 (64..16384 each)");
         },
         "Window size in points, WIDTHxHEIGHT (default 1024x768)");
  cli.add_option("--screenshot", opt.screenshot, "Write a PNG of frame --frames (default 1) and exit");
  cli.add_option("--frames", opt.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seconds", opt.seconds, "Stop after this many seconds of game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--scene", opt.scene, "Start in the named scene");
  cli.add_flag("--attract", opt.attract, "Let the autopilot play (the attract mode)");
  std::string scores_url;
  cli.add_option("--scores-url", scores_url,
                 "Base address of the global high-score service, such as https://scores.example.org "
                 "(overrides BRINEWAKE_SCORES_URL and brinewake.json; plain http only for loopback)");
  app::add_subcommands(cli, opt);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  // The game reads the address where it reads the environment's, so one road serves both.
  if (!scores_url.empty()) setenv("BRINEWAKE_SCORES_URL", scores_url.c_str(), 1);
  if (auto rc = app::run_subcommand(cli, opt)) return *rc;
  return play(opt);
}
