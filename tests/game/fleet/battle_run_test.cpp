// Battles played by the autopilot: whole ones with health and convoy held, so that they run their
// ten minutes, and single scripted threats: the fleet, its weapons, the physics, the controller
// and the player's defence working together.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/battle/autopilot.h"
#include "game/battle/score.h"
#include "game/battle/submarine.h"
#include "game/fleet/enemy_torpedo.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace {

struct Tally {
  int damage = 0, escapes = 0, boat_torpedoes = 0, highest_level = 0;
};

Autopilot& add_autopilot(engine::World& w) {
  engine::Object& pilot = w.create_object("Autopilot");
  pilot.transform().set_position({0, -0.6f, 36});
  // Without mines: a screen of them would stop every ship, and these runs watch some get past.
  Autopilot& a = pilot.add<Autopilot>();
  a.lob_mines = false;
  return a;
}

Tally ten_minutes(const char* scene, int start_level) {
  battle_test::Battle b(scene);
  add_autopilot(b.h.world());
  Game::current_level = Game::last_level = start_level;
  Tally r;
  for (int f = 0; f < 60 * 600; ++f) {
    Score::health = 6;
    Score::convoy = 0;
    b.h.step();
    r.damage += 6 - Score::health;
    r.escapes += Score::convoy;
    r.highest_level = std::max(r.highest_level, Game::current_level);
    // A torpedo made this frame starts on the next, so each is counted once.
    for (auto& o : b.h.world().objects())
      if (auto* t = o->get<TorpedoPT>(); t && !t->started() && !o->destroy_pending()) ++r.boat_torpedoes;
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

TEST(FleetBattle, TenMinutesOfMayhemTorpedoBoatsFireTheirTorpedoes) {
  Tally r = ten_minutes("gamesceneMayhem", 2);  // the first torpedo-boat level
  EXPECT_GT(r.boat_torpedoes, 10);
}

// Each kind of enemy torpedo, run in at the submarine from where the boats and the submarine launch
// them, is shot down by the defence a player puts up: the autopilot's fingers, through the touch
// road, to the deck gun or a torpedo of its own.
TEST(FleetBattle, AnEnemyTorpedoRunningInIsShotDownBeforeItArrives) {
  struct Case {
    const char* templ;
    glm::vec3 from;
  };
  // The boats' torpedoes climb at the camera into the deck gun's reach; the submarine's run level
  // at the surface, where only a torpedo meets them.
  for (Case c : {Case{"tigerfishPT", {-40, 2.5f, 150}}, Case{"tigerfishPT", {35, 2.5f, 170}},
                 Case{"tigerfishPT2", {10, 0, 190}}}) {
    fleet_test::Fleet f("gamesceneMayhem");
    add_autopilot(f.w());
    f.h.step_seconds(1.0f);
    engine::Ref<engine::Object> t = f.w().create(c.templ, c.from);
    for (int i = 0; i < 60 * 8 && t; ++i) f.h.step();
    EXPECT_FALSE(t) << c.templ << " from x " << c.from.x;
    EXPECT_EQ(Score::health, 6) << c.templ << " from x " << c.from.x;
    EXPECT_EQ(Score::score, 500) << c.templ << " from x " << c.from.x;
  }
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
