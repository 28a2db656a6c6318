/*
 * Follows a run from outside the battle code and reports on it. Behaviours placed on objects that
 * outlive scene loads look at the world every frame: one records the highest level and the mode in
 * statics, another prints a line when a scene or battle changes. The figures themselves are
 * statics of the game classes, with separate kills and levels for Retro, so the mode must be
 * settled before they are read. battle_summary joins them with the frame costs that FrameTimer
 * gathered between begin and end.
 */
#include "app/session.h"

#include <algorithm>
#include <cstdio>

#include "engine/text/format.h"
#include "game/battle/autopilot.h"
#include "game/battle/canon.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/battle/tally.h"
#include "game/retro/names.h"
#include "game/retro/retro_autopilot.h"
#include "game/retro/retro_game.h"
#include "game/scores/attract_pilot.h"
#include "game/shell/secured_store.h"
#include "game/shell/settings_page.h"

namespace app {

namespace {

bool retro_scene(const engine::World& world) { return world.scene_name() == retro::names::RetroGame; }

// Runs Gen's per-frame helpers in place of the boot object, and remembers the highest level.
class BootStandIn final : public engine::Behaviour {
 public:
  void update() override { Gen::PerFrame(); }
};

// The highest level of the game played last, and whether that was a Retro game.
class LevelWatch final : public engine::Behaviour {
 public:
  static int highest;
  static bool retro;
  void update() override {
    bool now_retro = retro_scene(world());
    // The mode changes when a game of the other kind is running, not merely when its scene is
    // loaded. After a Retro game reaches level 4, a menu scene with no game running leaves retro
    // true and highest at 4, so the summary still describes that game.
    if (now_retro != retro && (now_retro ? RetroGame::game_running() : Game::game_running())) {
      retro = now_retro;
      highest = 0;
    }
    highest = std::max(highest, retro ? RetroGame::current_level : Game::current_level);
  }
};
int LevelWatch::highest = 0;
bool LevelWatch::retro = false;

bool game_running(const engine::World& world) {
  return retro_scene(world) ? RetroGame::game_running() : Game::game_running();
}

// Prints each scene the attract mode passes through and the summary of each battle as it ends.
class AttractLog final : public engine::Behaviour {
 public:
  void update() override {
    using engine::text::format;
    // Compares with the scene seen in the last frame, so loading a scene again under the same name
    // prints nothing.
    if (world().scene_name() != scene_) {
      scene_ = world().scene_name();
      std::fputs(format("attract: {0:0.0} s: scene {1}\n", world().clock().time(), scene_).c_str(), stdout);
    }
    bool running = game_running(world());
    // A battle begins on the first frame seen running. Time and mode are noted now because the
    // scene may have changed by the time the end is reported.
    if (running && !running_) {
      started_ = world().clock().time();
      level_ = 0;
      retro_ = retro_scene(world());
    }
    if (running) level_ = std::max(level_, retro_ ? RetroGame::current_level : Game::current_level);
    // The first frame seen not running after one that was: the end of the battle. Score, kills and
    // health are read from the statics at this moment, while level_ was gathered during play and
    // does not depend on what current_level holds now.
    if (!running && running_) {
      ++battles_;
      if (retro_) {
        std::fputs(format("attract: game {0} (Retro) over after {1:0.0} s: score {2}, kills {3}, level reached {4}, "
                          "health {5} of {6}\n",
                          battles_, world().clock().time() - started_, Score::score, RetroGame::kills, level_,
                          Score::health, Score::maxhealth)
                       .c_str(),
                   stdout);
      } else {
        std::fputs(format("attract: battle {0} over after {1:0.0} s: score {2}, kills {3}, level reached {4}, health {5} "
                          "of {6}, convoy {7} of 5\n",
                          battles_, world().clock().time() - started_, Score::score, Game::kills, level_,
                          Score::health, Score::maxhealth, Score::convoy)
                       .c_str(),
                   stdout);
        std::fputs(format("attract: battle {0}: crates called {1}, health restored {2}, mines laid {3}, mine kills {4}\n",
                          battles_, BattleTally::crates_called, BattleTally::health_restored, BattleTally::mines_laid,
                          BattleTally::mine_kills)
                       .c_str(),
                   stdout);
      }
    }
    running_ = running;
  }

 private:
  std::string scene_;
  bool running_ = false;
  bool retro_ = false;
  double started_ = 0;
  int level_ = 0;
  int battles_ = 0;
};

}  // namespace

void start_without_boot(engine::World& world) {
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  Gen::Startup();
  shell::settings::apply(world);
  engine::Object& o = world.create_object("BootStandIn");
  // Without this the object would go with the next scene load, and the per-frame helpers and the
  // level watch would stop.
  o.set_survives_load(true);
  o.add<BootStandIn>();
  o.add<LevelWatch>();
}

void attach_autopilot(engine::World& world, std::string_view asked_scene) {
  engine::Object& o = world.create_object("Autopilot");
  o.set_survives_load(true);
  o.transform().set_position({0, 0.4f, 58});
  o.add<Autopilot>();
  o.add<RetroAutopilot>();
  o.add<AttractPilot>().keep_to(asked_scene);
  o.add<AttractLog>();
  // LevelWatch writes to statics, so a second one on the BootStandIn object does no harm to the
  // figures: it takes the same maximum again.
  if (o.get<LevelWatch>() == nullptr) o.add<LevelWatch>();
}

void FrameTimer::end(const engine::World& world, double render_ms) {
  auto d = std::chrono::steady_clock::now() - start_;
  double ms = std::chrono::duration<double, std::milli>(d).count();
  // Frames are kept until a battle is seen, dropped when the first one starts, and from then on
  // kept while one runs. With 100 menu frames, 500 of battle and 50 after it, 500 remain; with the
  // menu frames alone, all 100 do.
  if (game_running(world)) {
    if (!battle_seen_) {  // the frames before the battle began were not one
      logic_.clear();
      render_.clear();
    }
    battle_seen_ = true;
  } else if (battle_seen_) {
    return;
  }
  // Keeps the logic share from going negative: a 5 ms frame said to have drawn for 6 ms counts as
  // 0 ms of logic and 5 ms of drawing.
  render_ms = std::clamp(render_ms, 0.0, ms);
  logic_.add(ms - render_ms);
  if (render_ms > 0) rendered_ = true;
  // Added even when it is 0, so both sets of figures cover the same frames.
  render_.add(render_ms);
}

std::string battle_summary(const engine::World& world, long frames, const FrameTimer& timer) {
  using engine::text::format;
  std::string out;
  out += format("summary: scene {0}, {1:0.0} s of game time, {2} frames\n", world.scene_name(),
                world.clock().time(), frames);
  // The game played last: the run may have gone on to the high scores and the menu since.
  bool retro = LevelWatch::retro;
  int kills = retro ? RetroGame::kills : Game::kills;
  int level = retro ? RetroGame::current_level : Game::current_level;
  // The maximum also covers a run without a LevelWatch, where highest stays 0 and the present
  // level is the best known.
  out += format("summary: score {0}, kills {1}, level reached {2} (now {3})\n", Score::score, kills,
                std::max(LevelWatch::highest, level), level);
  if (retro) {
    out += format("summary: Retro game, health {0} of {1}, state {2}\n", Score::health, Score::maxhealth,
                  game_running(world) ? "running" : "over");
  } else {
    out += format("summary: health {0} of {1}, convoy {2} of 5, state {3}\n", Score::health, Score::maxhealth,
                  Score::convoy, game_running(world) ? "running" : "over");
    out += format("summary: aircraft shot down {0}, enemy torpedoes shot down {1}, crates collected {2}\n",
                  Canon::aircraft_shot_down, Canon::torpedoes_shot_down, Canon::crates_collected);
    out += format("summary: crates called {0}, health restored {1}, mines laid {2}, mine kills {3}\n",
                  BattleTally::crates_called, BattleTally::health_restored, BattleTally::mines_laid,
                  BattleTally::mine_kills);
  }
  auto line = [&](const char* what, const engine::FrameStats& s) {
    out += format("summary: {0} per frame: mean {1:0.000} ms, p99 {2:0.000} ms, max {3:0.000} ms over {4} frames\n", what,
                  s.mean_ms(), s.percentile_ms(0.99), s.max_ms(), s.count());
  };
  line("game logic and physics", timer.logic());
  // Left out when no frame reported any drawing time, rather than printing a row of zeros.
  if (timer.rendered()) line("rendering", timer.rendering());
  return out;
}

}  // namespace app
