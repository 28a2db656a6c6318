// One seed makes a run repeatable: two battles played by the autopilot from the same seed end in
// the same state, frame for frame, physics included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "game/battle/autopilot.h"
#include "game/battle/score.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 1099511628211ull; }

std::uint64_t mix_float(std::uint64_t h, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return mix(h, bits);
}

std::uint64_t play(const char* scene, int frames) {
  battle_test::Battle b(scene);
  engine::Object& pilot = b.h.world().create_object("Autopilot");
  pilot.transform().set_position({0, 0.4f, 58});
  pilot.add<Autopilot>();
  std::uint64_t h = 14695981039346656037ull;
  for (int f = 0; f < frames; ++f) {
    b.h.step();
    if (f % 60 != 0) continue;
    h = mix(h, static_cast<std::uint64_t>(Score::score));
    h = mix(h, static_cast<std::uint64_t>(Score::health * 16 + Score::convoy));
    h = mix(h, static_cast<std::uint64_t>(Game::kills));
    for (auto& o : b.h.world().objects()) {
      if (o->destroy_pending() || !o->active_in_hierarchy() || o->transform().parent() != nullptr) continue;
      glm::vec3 p = o->transform().position();
      h = mix_float(mix_float(mix_float(h, p.x), p.y), p.z);
    }
  }
  return h;
}

TEST(Determinism, TheSameSeedPlaysTheSameBattle) {
  for (const char* scene : {"gamescene", "gamesceneMayhem"}) {
    std::uint64_t first = play(scene, 60 * 90);
    std::uint64_t second = play(scene, 60 * 90);
    EXPECT_EQ(first, second) << scene;
  }
}

}  // namespace
