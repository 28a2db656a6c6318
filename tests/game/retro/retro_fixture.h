// The Retro scene in the headless harness, with helpers to reach its controller, pools and
// buttons, and to count the charges the boats release.
#pragma once

#include <cmath>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/retro/names.h"
#include "game/retro/retro_fleet.h"
#include "game/retro/retro_game.h"
#include "game/retro/retro_weapons.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace retro_test {

using Kind = retro_tables::ShipTypes;
using TState = RetroTorpedo::torpedostate;
using CState = RetroDepthCharge::State;
using BState = RetroBoat::State;

struct Retro {
  explicit Retro(std::uint64_t seed = 12345) : h(desc(seed)) {
    Vaultrix::SetSecretKey("TestSecret0123456789a");
    Gen::Reset();
    Gen::GenStart();
    h.load(retro::names::RetroGame);
    h.step();  // the scene's behaviours start
    h.step();  // and the pools have made their copies
  }
  static engine::testing::HarnessDesc desc(std::uint64_t seed) {
    engine::testing::HarnessDesc d;
    d.seed = seed;
    return d;
  }

  RetroGame& game() { return *RetroGame::instance.get(); }
  RetroShipsPool& pool() { return *game().ShipPoolObject.get(); }
  RetroTorpedo& tube(int i) { return *game().Torpedoes[static_cast<std::size_t>(i)].get(); }
  double now() { return h.world().clock().time(); }

  // No spawn ticks from now on, for tests that launch their own boats.
  void quiet() { game().nexttime = 1e9f; }

  RetroBoat& launch(Kind k, float y, bool left) {
    engine::Object* o = pool().Launch(k, y, left);
    return *o->get<RetroBoat>();
  }

  int charges_falling() {
    int n = 0;
    for (auto& r : RetroChargePool::ChargePool)
      if (r && r->state != CState::IDLE) ++n;
    return n;
  }
  // Releases so far, counted by their sound (each release plays it once).
  std::size_t releases() {
    auto* a = engine::audio(h.world());
    std::size_t n = 0;
    for (const auto& p : a->plays()) n += p.clip == "retro_charge" ? 1 : 0;
    return n;
  }

  // A touch on a widget of the field, through the platform, delivered at the next step.
  glm::vec2 screen_of(engine::Object& o) {
    auto* uis = h.world().system<engine::ui::UiSystem>();
    const engine::Screen& s = h.world().screen();
    glm::vec3 p = uis->touch_camera().world_to_screen(o.transform().position(),
                                                       {static_cast<float>(s.width), static_cast<float>(s.height)});
    return {p.x, p.y};
  }

  engine::testing::Harness h;
};

}  // namespace retro_test
