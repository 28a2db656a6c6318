// brinewake: the game. Parses the command line, makes the world with its systems, and runs frames
// until the player quits or the asked-for frames or seconds have run.
#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "app/command_line.h"
#include "app/monkey.h"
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
#include "game/air/dressing.h"
#include "game/air/path_line.h"
#include "game/battle/game.h"
#include "game/battle/names.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

// Mesa's llvmpipe keeps allocations for the life of the process and frees them by unloading,
// which LeakSanitizer reports from modules it can no longer name. Under the sanitizer the GL
// libraries stay loaded (see pin_loaded_modules) and what they hold is not counted as ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libEGL\nleak:libGLESv2\n"
         "leak:libglapi\nleak:libGLdispatch\nleak:libgbm\nleak:libdrm\nleak:libX11\nleak:libdbus\n";
}
#endif

namespace {

void pin_loaded_modules() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

// Ctrl-C or a TERM ends the run after the frame in hand, so the summary still prints.
volatile std::sig_atomic_t g_stop = 0;
[[maybe_unused]] void on_stop_signal(int) { g_stop = 1; }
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
  // Held for the whole run: one game at a time owns a data folder.
  engine::FolderLock lock;
  // Before the world, so that the world (and its renderer's GL objects) goes first.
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
  std::uint64_t seed = 0;  // the world's, which a monkey run prints
  app::FrameTimer timer;
  std::unique_ptr<app::MonkeyHands> hands;
  std::unique_ptr<app::Monkey> monkey;

  // Runs one frame; false once the run is over.
  bool frame() {
    if (g_stop != 0) return false;
    if (monkey) monkey->act(*world);
    if (!platform->poll(*world)) return false;
    if (frames + 1 == shot_frame) render->capture_next_frame();
    timer.begin();
    world->frame(platform->frame_seconds());
    timer.end(*world, render != nullptr ? render->stats().render_ms : 0.0);
    ++frames;
    if (frames == shot_frame) write_screenshot();
    if (world->quit_requested()) {
      if (monkey) std::printf("monkey: the game quit at %.1f s\n", world->clock().time());
      return false;
    }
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
    if (monkey) std::fputs(monkey->summary(seed).c_str(), stdout);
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

  // One game at a time owns a data folder, for its whole run: a second would save over the
  // first's preferences when it ends, and so would a `prefs set` made while it runs.
  const std::filesystem::path data_dir =
      opt.data_dir.empty() ? engine::default_data_dir("Brinewake", "Brinewake") : std::filesystem::path(opt.data_dir);
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  engine::FolderLock lock = engine::FolderLock::take(data_dir, "the game");
  // A tool such as `prefs set` holds it for a moment only: wait for that, never for another game.
  if (!lock.held() && lock.error().empty() && lock.holder().rfind("the game", 0) != 0)
    lock = engine::FolderLock::take(data_dir, "the game", 10.0);
  if (!lock.held() && lock.error().empty()) {
    std::fprintf(stderr, "brinewake: the data folder %s is in use by %s; close it first, or give another --data-dir\n",
                 data_dir.string().c_str(), lock.holder().c_str());
    *rc = 1;
    return nullptr;
  }
  if (!lock.held()) std::fprintf(stderr, "brinewake: %s; playing on without it\n", lock.error().c_str());

  auto run = std::make_unique<Run>();
  run->lock = std::move(lock);
  // A monkey run prints its seed, which replays the same input on the same game.
  std::uint64_t seed = opt.seed;
  if (opt.monkey && seed == 0)
    seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
  run->seed = seed;
  engine::WorldDesc wd;
  wd.data_dir = data_dir;
  wd.seed = seed;
  run->world = std::make_unique<engine::World>(wd, catalogue);
  engine::World& world = *run->world;
  // The command line's window mode is the player's choice from now on; otherwise the window
  // opens as it was left.
  engine::Settings& prefs = world.settings();
  if (opt.fullscreen || opt.windowed) prefs.set_int("Fullscreen", opt.fullscreen ? 1 : 0);
  world.screen().fullscreen = prefs.get_int("Fullscreen", 0) == 1;

  // The window comes before the systems: its GL context is what the renderer draws with.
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
    int w = opt.width, h = opt.height;
    std::optional<glm::ivec2> at;
    // Offscreen runs (screenshots, unattended play) keep their fixed size and remember nothing.
    bool remember = !offscreen;
    if (remember && !opt.size_given && prefs.has_key("WindowWidth") && prefs.has_key("WindowHeight")) {
      // A size edited by hand out of reason is the default size instead.
      int sw = prefs.get_int("WindowWidth", w), sh = prefs.get_int("WindowHeight", h);
      if (sw >= 64 && sh >= 64 && sw <= 16384 && sh <= 16384) {
        w = sw;
        h = sh;
      }
    }
    if (remember && prefs.has_key("WindowX") && prefs.has_key("WindowY"))
      at = glm::ivec2(prefs.get_int("WindowX", 0), prefs.get_int("WindowY", 0));
    engine::SdlPlatformDesc pd{.width = w,
                               .height = h,
                               .position = at,
                               .fullscreen = world.screen().fullscreen,
                               // Offscreen runs and screenshots step a fixed 1/60 s, so frame N is
                               // the same picture every time.
                               .fixed_frame_seconds = (offscreen || !opt.screenshot.empty()) ? 1.0f / 60.0f : 0.0f,
#ifdef __EMSCRIPTEN__
                               // A phone's canvas is drawn at its pixel ratio, where smoothed edges
                               // are worth less than the fill they cost; and a canvas without them
                               // lends its depth to the half-size particle pass.
                               .multisample = false,
#endif
                               .remember_window = remember};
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
  // the autopilot playing a Classic battle and then every mode in turn.
  bool attract = opt.attract;
  if (unattended && !opt.headless && opt.scene.empty() && opt.screenshot.empty() && !opt.monkey) {
    scene = battle::names::gamescene;
    attract = true;
    std::printf("brinewake: nobody can play this run; the attract mode plays every mode in turn, from a Classic battle\n");
  }
  if (!opt.screenshot.empty() && !run->window) {
    std::fprintf(stderr, "brinewake: --screenshot needs a renderer; it cannot be used headless\n");
    *rc = 2;
    return nullptr;
  }

  run->platform = run->window ? static_cast<engine::Platform*>(run->window.get()) : &run->headless;
  engine::install_systems(world, engine::SystemsDesc{.headless = !run->window, .platform = run->window.get()});
  if (run->window) world.log().info("brinewake: window on " + run->window->name());
  if (run->window) pin_loaded_modules();  // the GL driver is loaded by now
  run->render = engine::renderer(world);
  // Showing an offscreen frame hands nothing to the rasteriser: each frame is finished before it
  // is shown, so that it pays for its own drawing and the driver holds no backlog of frames.
  if (run->render != nullptr && run->window && run->window->offscreen()) run->render->set_finish_frames(true);
  if (!opt.screenshot.empty() && (run->render == nullptr || !run->render->draws())) {
    std::fprintf(stderr, "brinewake: --screenshot: the renderer could not start (see the log)\n");
    *rc = 1;
    return nullptr;
  }

  run->screenshot = opt.screenshot;
  if (!opt.screenshot.empty()) run->render->hold_full_resolution(true);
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

  air::set_low_quality_for_run(opt.low_quality);
  PathLine::show_paths = opt.show_paths;
  if (scene != content::k_first_scene) app::start_without_boot(world);
  if (attract) app::attach_autopilot(world, opt.scene);
  if (opt.monkey) {
    if (run->window) run->hands = std::make_unique<app::SdlHands>(*run->window, world);
    else run->hands = std::make_unique<app::HeadlessHands>(run->headless);
    // Its own stream of numbers, so that the game's draws are the same with or without it.
    run->monkey = std::make_unique<app::Monkey>(seed ^ 0x6d6f6e6b6579ull, *run->hands);
    std::printf("monkey: seed %llu (--seed %llu replays this run)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
  }
  world.load_scene(scene);
  return run;
}

#ifdef __EMSCRIPTEN__
// The run the page is playing, for the two questions below.
Run* g_page_run = nullptr;
#endif

int play(const app::Options& opt) {
  int rc = 0;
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
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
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
  // A long run's lines (each scene it passes through, each battle's summary) are read while it
  // runs, also when they go to a file or a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
#ifdef __EMSCRIPTEN__
  // The page keeps the data folder in IndexedDB and copies each saved file there, the game's
  // and a subcommand's alike.
  engine::set_file_saved_hook([](const std::filesystem::path&) {
    EM_ASM({ if (Module.brinewakeSaved) Module.brinewakeSaved(); });
  });
#endif
  CLI::App cli{app::k_description};
  app::Options opt;
  app::add_command_line(cli, opt);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  // The game reads the address where it reads the environment's, so one road serves both.
  if (!opt.scores_url.empty()) setenv("BRINEWAKE_SCORES_URL", opt.scores_url.c_str(), 1);
  if (auto rc = app::run_subcommand(cli, opt)) return *rc;
  return play(opt);
}
