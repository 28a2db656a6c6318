// Whole battles played by the autopilot with health and convoy held, so that they run their ten
// minutes: the fleet, its weapons, the physics and the controller working together.
#include <gtest/gtest.h>

#include <map>

#include "game/battle/autopilot.h"
#include "game/battle/score.h"
#include "game/battle/submarine.h"
#include "game/fleet/enemy_torpedo.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace {

struct Tally {
  int damage = 0, escapes = 0, boat_torpedoes = 0, shot_down = 0, highest_level = 0;
};

Tally ten_minutes(const char* scene, int start_level) {
  battle_test::Battle b(scene);
  engine::Object& pilot = b.h.world().create_object("Autopilot");
  pilot.transform().set_position({0, -0.6f, 36});
  // Without mines: a screen of them would stop every ship, and this run watches some get past.
  pilot.add<Autopilot>().lob_mines = false;
  Game::current_level = Game::last_level = start_level;
  Tally r;
  struct Seen {
    engine::Ref<engine::Object> o;
    glm::vec3 last;
    double born;
  };
  std::map<engine::Object*, Seen> running;
  for (int f = 0; f < 60 * 600; ++f) {
    Score::health = 6;
    Score::convoy = 0;
    b.h.step();
    r.damage += 6 - Score::health;
    r.escapes += Score::convoy;
    r.highest_level = std::max(r.highest_level, Game::current_level);
    double now = b.h.world().clock().time();
    // The ones gone since last frame first, so that a new torpedo at a reused address is counted.
    for (auto it = running.begin(); it != running.end();) {
      if (it->second.o && !it->second.o->destroy_pending()) {
        it->second.last = it->second.o->transform().position();
        ++it;
        continue;
      }
      // Gone before reaching the submarine or running out: shot down.
      if (it->second.last.z > 2 && now - it->second.born < 6.9) ++r.shot_down;
      it = running.erase(it);
    }
    for (auto& o : b.h.world().objects())
      if ((o->name() == "tigerfishPT" || o->name() == "tigerfishPT2") && !o->destroy_pending() &&
          running.count(o.get()) == 0) {
        running[o.get()] = {engine::Ref<engine::Object>(o.get()), o->transform().position(), now};
        if (o->name() == "tigerfishPT") ++r.boat_torpedoes;
      }
  }
  EXPECT_TRUE(Game::game_running());
  return r;
}

TEST(FleetBattle, TenMinutesOfClassicSinkShipsLoseSomeAndCostHealth) {
  Tally r = ten_minutes("gamescene", 0);
  EXPECT_GT(Game::kills, 20);
  EXPECT_GE(r.highest_level, 2);
  EXPECT_GT(r.escapes, 0);
  // The deck gun shoots most depth charges and shells down; some still get through.
  EXPECT_GT(r.damage, 0);
}

TEST(FleetBattle, MayhemTorpedoBoatsFireTorpedoesAndSomeEnemyTorpedoesAreShotDown) {
  Tally r = ten_minutes("gamesceneMayhem", 2);  // the first torpedo-boat level
  EXPECT_GT(r.boat_torpedoes, 10);
  EXPECT_GT(r.shot_down, 0);
  EXPECT_GT(r.damage, 0);
}

// Each friendly cargo ship sunk costs 10000 points: the autopilot aims at enemies only.
TEST(FleetBattle, TheAutopilotLeavesFriendlyCargoShipsAlone) {
  fleet_test::Fleet f("gamesceneMayhem");
  f.w().create_object("Autopilot").add<Autopilot>().transform().set_position({0, -0.6f, 36});
  auto ship_at = [&](ShipTypes type, int lane, float x) {
    float z = Game::lane_depth(lane, Gen::landscape);
    return f.spawn(type, {x, battle_tables::Ships[static_cast<std::size_t>(type)].YPos, z}, Game::calc_cone(z), lane);
  };
  fleet_test::Placed cargo = ship_at(ShipTypes::CARGO, 2, -30);
  int launched = 0;
  for (int i = 0; i < 60 * 12; ++i) {
    f.play(1.0f / 60);
    launched += static_cast<int>(f.fresh<Torpedo>("Tigerfish").size());
  }
  EXPECT_EQ(launched, 0);
  EXPECT_EQ(cargo->hits_recieved, 0);

  fleet_test::Placed frigate = ship_at(ShipTypes::FRIGATE, 4, -30);
  for (int i = 0; i < 60 * 12 && frigate->hits_recieved == 0; ++i) f.play(1.0f / 60);
  EXPECT_GT(frigate->hits_recieved, 0);
  EXPECT_EQ(cargo->hits_recieved, 0);
}

}  // namespace
