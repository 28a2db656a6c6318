// A battle scene with the spawner held off, in which a test places its own vessels and
// projectiles, hits them, and watches what they drop, sound and blow up.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "game/battle/pool_effect.h"
#include "game/battle/pool_manager.h"
#include "game/fleet/projectiles.h"
#include "game/fleet/vessel.h"
#include "tests/game/battle/battle_fixture.h"

namespace fleet_test {

struct Placed {
  engine::Ref<engine::Object> object;
  Vessel* vessel = nullptr;
  Vessel& operator*() const { return *vessel; }
  Vessel* operator->() const { return vessel; }
  glm::vec3 position() const { return object->transform().position(); }
};

struct Fleet : battle_test::Battle {
  explicit Fleet(const char* scene = "gamescene", engine::Screen screen = {}) : Battle(scene, screen) {
    clear_ships();
    game().nexttime = 1e9f;  // no spawns: the test places its own vessels
  }

  engine::World& w() { return h.world(); }
  float now() { return static_cast<float>(w().clock().time()); }

  // A vessel created and told its set-up as the controller does, then started.
  Placed spawn(ShipTypes type, glm::vec3 pos, float xrange, int lane = 5, int barrage_chance = 0,
               int num_barrages = 0) {
    glm::quat rot = engine::math::look_rotation({0, 0, xrange >= 0 ? -1000.0f : 1000.0f});
    engine::Ref<engine::Object> o = w().create(fleet::template_of(type), pos, rot);
    o->send("SetRoot", o);
    o->send("SetXrange", xrange);
    o->send("SetLane", lane);
    o->send("SetBarrageChance", barrage_chance);
    o->send("SetNumBarrages", num_barrages);
    Game::lanesused[static_cast<std::size_t>(lane)] = 1;
    if (fleet::row_of(type).stance == Game::ShipStance::FRIENDLY)
      ++Game::numfriendlyinplay;
    else if (type != ShipTypes::SUBU212) ++Game::numshipsinplay;
    h.step();
    return {o, o->get<Vessel>()};
  }

  static void hit(Vessel& v, int layer) {
    engine::Contact c;
    c.other_layer = layer;
    v.on_contact(c);
  }
  static void torpedo(Vessel& v) { hit(v, k_layer_torpedo); }
  static void mine(Vessel& v) { hit(v, k_layer_mine); }

  // Objects created from a template this frame (their behaviours start next frame).
  template <class B>
  std::vector<engine::Object*> fresh(const char* templ) {
    std::vector<engine::Object*> out;
    for (auto& o : w().objects())
      if (o->name() == templ && !o->destroy_pending())
        if (auto* b = o->get<B>(); b && !b->started()) out.push_back(o.get());
    return out;
  }
  std::vector<engine::Object*> live(const char* templ) {
    std::vector<engine::Object*> out;
    for (auto& o : w().objects())
      if (o->name() == templ && !o->destroy_pending() && o->active_in_hierarchy()) out.push_back(o.get());
    return out;
  }

  // Positions of the pool's effects now shown.
  std::vector<glm::vec3> shown(PoolName pool) {
    std::vector<glm::vec3> out;
    PoolManager* pm = PoolManager::instance.get();
    auto p = static_cast<std::size_t>(pool);
    for (std::size_t i = 0; i < pm->PoolItems[p].size(); ++i)
      if (pm->PoolActive[p][i]) out.push_back(pm->PoolItems[p][i]->transform().position());
    return out;
  }

  // Hand-outs of a pool that came with a message, over the scene's life.
  int fired(PoolName pool) {
    int n = 0;
    for (auto& o : PoolManager::instance->PoolItems[static_cast<std::size_t>(pool)])
      if (auto* fx = o->get<PoolEffect>()) n += fx->restarts;
    return n;
  }

  std::size_t plays(const char* clip) { return engine::audio(w())->play_count(clip); }
};

}  // namespace fleet_test
