// A Mayhem battle with the spawn clock held off, in which a test makes its own aircraft and crates,
// hits them, and watches what they drop, sound and report.
#pragma once

#include <vector>

#include "engine/physics/body.h"
#include "engine/render/camera_component.h"
#include "game/air/convoy_crate.h"
#include "game/air/p51.h"
#include "game/air/zero.h"
#include "game/battle/canon.h"
#include "game/fleet/enemy_torpedo.h"
#include "game/battle/layers.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace air_test {

struct Air : fleet_test::Fleet {
  explicit Air(const char* scene = "gamesceneMayhem") : Fleet(scene) {
    Game::NextPlaneTime = 1e9f;  // no aircraft and no supply runs of the controller's own
    game().airdroptime = 1e9f;
  }

  // An aircraft as the controller makes one, started.
  Zero& zero() {
    engine::Ref<engine::Object> o = w().create("zero");
    ++Game::numplanesinplay;
    h.step();
    return *o->get<Zero>();
  }
  P51& p51() {
    engine::Ref<engine::Object> o = w().create("P51");
    h.step();
    return *o->get<P51>();
  }
  ConvoyCrate& crate(glm::vec3 at) {
    engine::Ref<engine::Object> o = w().create("ConvoyCrate", at);
    h.step();
    return *o->get<ConvoyCrate>();
  }

  template <class B>
  static void hit(B& b, int layer) {
    engine::Contact c;
    c.other_layer = layer;
    b.on_contact(c);
  }
  template <class B>
  static void shoot(B& b) {
    hit(b, k_layer_gunshot);
  }

  glm::vec2 screen_of(glm::vec3 p) {
    glm::vec3 s = engine::main_camera(w())->world_to_screen(p);
    return {s.x, s.y};
  }
};

}  // namespace air_test
