/*
 * Moves a simple vessel across its lane, or holds it in place if it is the submarine, until it
 * sinks or leaves. Contacts add hits and may set sinking; update() then lowers the hull and pays
 * the sinking score below y -15. Both endings go through leave(), which reports to Game and
 * destroys the vessel.
 */
#include "game/fleet/placeholder_vessel.h"

#include "engine/core/world.h"
#include "game/battle/score.h"

namespace {
constexpr int k_torpedo_layer = 10;
constexpr int k_mine_layer = 8;
}  // namespace

PlaceholderVessel::PlaceholderVessel(ShipTypes t) : type(t) {
  receive("SetRoot", [this](engine::Ref<engine::Object> r) { root = r; });
  receive("SetXrange", [this](float x) { xrange = x; });
  receive("SetLane", [this](int lane) { laneused = lane; });
  receive("SetBarrageChance", [this](int c) { barrage_chance = c; });
  receive("SetNumBarrages", [this](int n) { barages_allowed = n; });
}

Game::ShipStance PlaceholderVessel::stance() const {
  return type == ShipTypes::CARGO ? Game::ShipStance::FRIENDLY : Game::ShipStance::ENEMY;
}

void PlaceholderVessel::start() {
  ship_speed = world().random().range(0, 1000) <= 700 ? 8.0f : 12.0f;
}

void PlaceholderVessel::leave(bool sunk) {
  // The report must go out once per vessel, so a second call does nothing.
  if (gone_) return;
  gone_ = true;
  if (type == ShipTypes::SUBU212) {
    Game::RemoveSubmarine();
  } else {
    Game::RemoveShip(laneused, sunk, stance());
    if (!sunk && stance() == Game::ShipStance::ENEMY) Score::Ship_escaped();
  }
  destroy(root ? root : engine::Ref<engine::Object>(&object()));
}

void PlaceholderVessel::update() {
  if (!Game::game_running() || gone_) return;
  glm::vec3 p = transform().position();
  float dt = delta_time();
  if (sinking) {
    p.y -= 5.0f * dt;
    transform().set_position(p);
    if (p.y < -15.0f) {
      Score::Addscore(1000);
      leave(true);
    }
    return;
  }
  if (type == ShipTypes::SUBU212) {
    // Surfaces for a while, then slips away without counting as an escape.
    if (now() > 40.0 + static_cast<double>(laneused)) leave(false);
    return;
  }
  // Each hit slows the ship: at speed 8, one hit gives 8 / 2 = 4.
  float d = dt * ship_speed / static_cast<float>(hits_recieved + 1);
  p.x += xrange >= 0 ? d : -d;
  transform().set_position(p);
  constexpr float margin = 30.0f;
  // The sign of xrange is the direction of travel. With xrange 40 the ship leaves beyond x 70,
  // with -40 below x -70.
  if ((xrange >= 0 && p.x - margin > xrange) || (xrange < 0 && p.x + margin < xrange)) leave(false);
}

void PlaceholderVessel::on_contact(const engine::Contact& c) {
  if (c.other_layer != k_torpedo_layer && c.other_layer != k_mine_layer) return;
  // A mine counts as four hits, so a single one passes the limit of two.
  hits_recieved += c.other_layer == k_mine_layer ? 4 : 1;
  Score::Addscore(type == ShipTypes::CARGO ? -3000 : 100);
  if (hits_recieved >= 2) sinking = true;
}
