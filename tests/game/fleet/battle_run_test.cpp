// Battles played by the autopilot: whole ones with health and convoy held, so that they run their
// ten minutes, and single scripted threats: the fleet, its weapons, the physics, the controller
// and the player's defence working together.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/camera_component.h"
#include "game/battle/autopilot.h"
#include "game/battle/canon.h"
#include "game/battle/pause.h"
#include "game/battle/score.h"
#include "game/battle/submarine.h"
#include "game/fleet/enemy_torpedo.h"
#include "game/fleet/names.h"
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

// Carries one of the controller's crossing enemy ships to the far end of its lane, where it gets
// away on its next step whatever the autopilot does; false when none is under way.
bool send_a_ship_past(battle_test::Battle& b) {
  for (engine::Object* o : b.ships()) {
    Vessel* v = o->get<Vessel>();
    if (v == nullptr || v->state != Vessel::State::RUNNING || v->row().motion != fleet::Motion::Crossing ||
        v->row().stance == Game::ShipStance::FRIENDLY)
      continue;
    engine::Object& hull = v->root ? *v->root : *o;
    glm::vec3 p = hull.transform().position();
    p.x = v->xrange + (v->xrange >= 0 ? v->row().escape_margin : -v->row().escape_margin);
    hull.transform().set_position(p);
    return true;
  }
  return false;
}

// A depth charge arriving over the submarine, too late for the gun to meet it.
void drop_a_charge_on_the_submarine(battle_test::Battle& b) {
  engine::Ref<engine::Object> o = b.h.world().create(fleet::names::depthcharge, {3, 4, 20});
  o->get<DepthCharge>()->root = o;
}

// `script_at`: from this frame on, one ship is sent past (the first frame one is under way), and at
// it one depth charge gets through; how many more do depends on the seed.
Tally ten_minutes(const char* scene, int start_level, int script_at = -1) {
  battle_test::Battle b(scene);
  add_autopilot(b.h.world());
  Game::current_level = Game::last_level = start_level;
  Tally r;
  bool sent = false;
  for (int f = 0; f < 60 * 600; ++f) {
    Score::health = 6;
    Score::convoy = 0;
    if (script_at >= 0 && f >= script_at && !sent) sent = send_a_ship_past(b);
    if (f == script_at) drop_a_charge_on_the_submarine(b);
    b.h.step();
    r.damage += 6 - Score::health;
    r.escapes += Score::convoy;
    r.highest_level = std::max(r.highest_level, Game::current_level);
    // A torpedo made this frame starts on the next, so each is counted once.
    for (auto& o : b.h.world().objects())
      if (auto* t = o->get<TorpedoPT>(); t && !t->started() && !o->destroy_pending()) ++r.boat_torpedoes;
  }
  EXPECT_TRUE(Game::game_running());
  // Nothing the autopilot touched paused it.
  EXPECT_GT(b.h.world().clock().time(), 599.0);
  EXPECT_EQ(sent, script_at >= 0);
  return r;
}

// How many ships the autopilot lets by, and how much enemy fire gets past its gun, depend on the
// seed: halfway through, one ship is carried past its far edge and one depth charge lands.
TEST(FleetBattle, TenMinutesOfClassicSinkShipsLoseSomeAndCostHealth) {
  Tally r = ten_minutes("gamescene", 0, 60 * 300);
  EXPECT_GT(Game::kills, 20);
  EXPECT_GE(r.highest_level, 2);
  EXPECT_GT(r.escapes, 0);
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

// Something to shoot at behind the pause button: the gun finger leaves it, or its tap would pause
// the battle with nobody there to resume it (an attract run would stand still for good).
TEST(FleetBattle, TheAutopilotsGunFingerStaysOffThePauseButton) {
  fleet_test::Fleet f("gamescene");
  add_autopilot(f.w());
  f.h.step_seconds(1.0f);
  ScreenRect button = Sub::button_rect(f.w().find("PauseButton"), f.w().find("UICamera"));
  ASSERT_GT(button.width, 0);
  glm::vec2 centre{button.x + button.width / 2, button.y + button.height / 2};
  // The gun fires along the camera's ray through the touch: a point along that ray from the muzzle
  // is led by a touch on the button.
  glm::vec3 d = engine::main_camera(f.w())->screen_point_to_ray(centre).direction;
  engine::Object& charge = f.w().create_object("HangingCharge");
  charge.set_tag(Autopilot::k_incoming_tags[0]);
  charge.transform().set_position(Canon::k_muzzle + d * 60.0f);
  // A button clicks when the finger lifts: the charge goes, as a shot-down one would.
  for (int i = 0; i < 60 * 3; ++i) {
    if (i == 60) f.w().destroy(charge);
    f.h.step();
    ASSERT_FALSE(Pause::paused()) << "frame " << i;
  }
}

// Each friendly cargo ship sunk costs 10000 points: the autopilot aims at enemies only. With a
// cargo ship alone it fires nothing; with a frigate in the lane behind, every torpedo it fires is
// aimed at the frigate, not at the nearer cargo ship. (A torpedo aimed past a friendly ship may
// still meet it on the way; where it does depends on the seed, so that is not what is checked.)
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
  const float half_hull = battle_tables::Ships[static_cast<std::size_t>(ShipTypes::FRIGATE)].XSize / 2;
  launched = 0;
  for (int i = 0; i < 60 * 12 && frigate->hits_recieved == 0; ++i) {
    f.play(1.0f / 60);
    for (engine::Object* t : f.fresh<Torpedo>("Tigerfish")) {
      ++launched;
      // How far from a ship the torpedo's run crosses its lane: from the stretch between where the
      // ship is and where it will be when the torpedo gets there (the first shot has no lead yet).
      glm::vec3 from = t->transform().position(), dir = t->transform().right();
      auto miss_from = [&](const fleet_test::Placed& ship) {
        float run = (ship.position().z - from.z) / dir.z;
        float x = from.x + dir.x * run;
        float now = ship.position().x;
        float then = now + (ship->xrange >= 0 ? 1.0f : -1.0f) * ship->ship_speed * run / Autopilot{}.torpedo_speed;
        return std::max({0.0f, std::min(now, then) - x, x - std::max(now, then)});
      };
      EXPECT_LT(miss_from(frigate), half_hull) << "torpedo " << launched;
    }
  }
  EXPECT_GT(launched, 0);
  EXPECT_GT(frigate->hits_recieved, 0);
}

}  // namespace
