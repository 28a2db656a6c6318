// A battle with the spawner held off, for the health crate and the mines: presses the HUD's
// launcher buttons with a finger, as a player does, and pushes stand-in hulls into things.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/air/health_crate.h"
#include "game/air/mines.h"
#include "game/battle/submarine.h"
#include "game/battle/tally.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace crates_test {

struct Crates : fleet_test::Fleet {
  explicit Crates(const char* scene = "gamescene", engine::Screen screen = {}) : Fleet(scene, screen) {}

  engine::ui::Button& button(const char* name) { return *w().find(name)->get<engine::ui::Button>(); }

  // A finger down on the button and lifted a frame later: one click, if the button takes it.
  void tap(const char* name) {
    ScreenRect r = Sub::button_rect(w().find(name), w().find("UICamera"));
    glm::vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    h.touch_begin(3, centre);
    h.step();
    h.touch_end(3);
    h.step();
  }

  // A kinematic block on `layer` that code moves, standing in for a hull.
  engine::Object& block(const char* name, int layer, glm::vec3 at, glm::vec3 size = glm::vec3(2)) {
    engine::Object& o = w().create_object(name);
    o.set_layer(layer);
    o.transform().set_position(at);
    o.add<engine::Body>(engine::BodyDesc{.use_gravity = false, .is_kinematic = true});
    o.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = size});
    return o;
  }

  std::size_t count(const char* name) { return live(name).size(); }

  // A health crate made as the controller makes it.
  engine::Ref<engine::Object> crate() {
    engine::Ref<engine::Object> c = w().create("HealthCrate", game().healthcratestart, {1, 0, 0, 0});
    c->broadcast("SetRoot", c);
    h.step();
    return c;
  }

  // A mine set down on the water as if it had just flown there.
  engine::Ref<engine::Object> mine_at(glm::vec3 at) {
    engine::Ref<engine::Object> m = w().create("Mine", at, {1, 0, 0, 0});
    ++Mines::minesactive;
    return m;
  }
};

}  // namespace crates_test
