#include "app/session.h"

#include <algorithm>
#include <cstdio>

#include "engine/text/format.h"
#include "game/battle/autopilot.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/scores/attract_pilot.h"
#include "game/shell/secured_store.h"

namespace app {

namespace {

// Runs Gen's per-frame helpers in place of the boot object, and remembers the highest level.
class BootStandIn final : public engine::Behaviour {
 public:
  void update() override { Gen::PerFrame(); }
};

class LevelWatch final : public engine::Behaviour {
 public:
  static int highest;
  void update() override { highest = std::max(highest, Game::current_level); }
};
int LevelWatch::highest = 0;

// Prints each scene the attract mode passes through and the summary of each battle as it ends.
class AttractLog final : public engine::Behaviour {
 public:
  void update() override {
    using engine::text::format;
    if (world().scene_name() != scene_) {
      scene_ = world().scene_name();
      std::fputs(format("attract: {0:0.0} s: scene {1}\n", world().clock().time(), scene_).c_str(), stdout);
    }
    bool running = Game::game_running();
    if (running && !running_) {
      started_ = world().clock().time();
      level_ = 0;
    }
    if (running) level_ = std::max(level_, Game::current_level);
    if (!running && running_) {
      ++battles_;
      std::fputs(format("attract: battle {0} over after {1:0.0} s: score {2}, kills {3}, level reached {4}, health {5} of "
                        "{6}, convoy {7} of 5\n",
                        battles_, world().clock().time() - started_, Score::score, Game::kills, level_, Score::health,
                        Score::maxhealth, Score::convoy)
                     .c_str(),
                 stdout);
    }
    running_ = running;
  }

 private:
  std::string scene_;
  bool running_ = false;
  double started_ = 0;
  int level_ = 0;
  int battles_ = 0;
};

}  // namespace

void start_without_boot(engine::World& world) {
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  Gen::Startup();
  engine::Object& o = world.create_object("BootStandIn");
  o.set_survives_load(true);
  o.add<BootStandIn>();
  o.add<LevelWatch>();
}

void attach_autopilot(engine::World& world) {
  engine::Object& o = world.create_object("Autopilot");
  o.set_survives_load(true);
  o.transform().set_position({0, 0.4f, 58});
  o.add<Autopilot>();
  o.add<AttractPilot>();
  o.add<AttractLog>();
  if (o.get<LevelWatch>() == nullptr) o.add<LevelWatch>();
}

void FrameTimer::end() {
  auto d = std::chrono::steady_clock::now() - start_;
  double ms = std::chrono::duration<double, std::milli>(d).count();
  if (Game::game_running()) {
    if (!battle_seen_) stats_.clear();  // the frames before the battle began were not one
    battle_seen_ = true;
  } else if (battle_seen_) {
    return;
  }
  stats_.add(ms);
}

std::string battle_summary(const engine::World& world, long frames, const FrameTimer& timer) {
  using engine::text::format;
  std::string out;
  out += format("summary: scene {0}, {1:0.0} s of game time, {2} frames\n", world.scene_name(),
                world.clock().time(), frames);
  out += format("summary: score {0}, kills {1}, level reached {2} (now {3})\n", Score::score, Game::kills,
                std::max(LevelWatch::highest, Game::current_level), Game::current_level);
  out += format("summary: health {0} of {1}, convoy {2} of 5, state {3}\n", Score::health, Score::maxhealth,
                Score::convoy, Game::game_running() ? "running" : "over");
  out += format("summary: game logic and physics per frame: mean {0:0.000} ms, p99 {1:0.00} ms, max {2:0.00} ms over {3} frames\n",
                timer.mean_ms(), timer.percentile_ms(0.99), timer.max_ms(), timer.count());
  return out;
}

}  // namespace app
