#include "content/head_start.h"

#include <system_error>

#include "content/air_sounds.h"
#include "content/battle_palette.h"
#include "content/battle_sounds.h"
#include "content/crates_sounds.h"
#include "content/feel_sounds.h"
#include "content/fleet_sounds.h"
#include "content/retro_sounds.h"
#include "content/ui_skin.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace content::head_start {

namespace {

using Make = void (*)(const art_cache::Store&);

// In the order a battle asks for them, the largest pictures first. Sounds are made once per run
// and kept by their own functions, which make a second caller wait for the first.
constexpr Make k_pieces[] = {
    [](const art_cache::Store& s) { look::paint_battle_art(s); },
    [](const art_cache::Store& s) { ui_skin::paint_all(s); },
    [](const art_cache::Store&) {
      for (auto* make : {&feel_sounds::music_classic, &feel_sounds::music_mayhem, &feel_sounds::music_retro,
                         &feel_sounds::hull_alarm, &feel_sounds::level_up, &feel_sounds::ship_escaped,
                         &feel_sounds::hud_click})
        make();
    },
    [](const art_cache::Store&) {
      for (auto* make : {&sounds::explosion_near, &sounds::explosion_far, &sounds::torpedo_launch, &sounds::game_over,
                         &sounds::splash, &sounds::gulls, &sounds::distant_horn, &sounds::sea_wash})
        make();
    },
    [](const art_cache::Store&) {
      for (auto* make : {&fleet_sounds::ship_horn, &fleet_sounds::cargo_horn, &fleet_sounds::ship_sinking,
                         &fleet_sounds::depth_launch, &fleet_sounds::whistle1, &fleet_sounds::whistle2,
                         &fleet_sounds::gun_fire1, &fleet_sounds::gun_fire2, &fleet_sounds::missile_motor,
                         &fleet_sounds::sonar_ping})
        make();
    },
    [](const art_cache::Store&) {
      for (auto* make : {&air_sounds::fighter_engine, &air_sounds::transport_engine, &air_sounds::deck_gun,
                         &air_sounds::bullet_whip, &air_sounds::flak_burst, &air_sounds::convoy_heal,
                         &crates_sounds::crate_break, &crates_sounds::mine_splash})
        make();
    },
    [](const art_cache::Store&) {
      for (auto* make : {&retro_sounds::torpedo_launch, &retro_sounds::charge_release, &retro_sounds::mine_explosion,
                         &retro_sounds::sub_hit, &retro_sounds::ship_hit, &retro_sounds::game_over})
        make();
    },
};

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool k_threads = false;  // a browser build without threads
#else
constexpr bool k_threads = true;
#endif

// Below the game's own threads: the title's frames come first.
void lower_priority() {
#if defined(__linux__)
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

}  // namespace

void make_all(const art_cache::Store& store, const std::atomic<bool>& stop) {
  for (Make piece : k_pieces) {
    if (stop.load()) return;
    piece(store);
  }
}

HeadStart::HeadStart() = default;

HeadStart::~HeadStart() { finish(); }

void HeadStart::on_destroy() { finish(); }

void HeadStart::update() {
  pass_on_warnings();
  // The first frame is drawn after the first update: the thread starts at the next.
  if (started_thread_ || ++frames_ < 2) return;
  started_thread_ = true;
  engine::RenderSystem* rs = engine::renderer(world());
  if (rs == nullptr || !rs->draws() || !k_threads) {
    done_->store(true);  // nothing is drawn (no pictures to paint, the sounds can wait), or no thread to do it on
    return;
  }
  art_cache::Store store = art_cache::store_of(world());
  store.warn = [w = warnings_](const std::string& text) {
    std::lock_guard lock(w->mutex);
    w->lines.push_back(text);
  };
  try {
    thread_ = std::thread([store = std::move(store), stop = stop_, done = done_] {
      lower_priority();
      try {
        make_all(store, *stop);
      } catch (const std::exception&) {
        // Whatever failed is made again, and its failure told, when the battle asks for it.
      }
      done->store(true);
    });
  } catch (const std::system_error& e) {
    world().log().info(std::string("head start: no thread for it (") + e.what() + "); a battle makes its own pictures");
    done_->store(true);
  }
}

void HeadStart::finish() {
  stop_->store(true);
  if (thread_.joinable()) thread_.join();
  pass_on_warnings();
}

void HeadStart::pass_on_warnings() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(warnings_->mutex);
    lines.swap(warnings_->lines);
  }
  if (lines.empty()) return;
  for (const std::string& line : lines) engine::log_warn(line);
}

}  // namespace content::head_start
