// One seed makes a run repeatable: a battle played by the autopilot from a seed ends in the same
// state, frame for frame, physics included, in one process, between commits and between builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/battle/autopilot.h"
#include "game/battle/names.h"
#include "game/battle/score.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

// The state of each seeded battle after two minutes of autopilot play (harness seed 12345, 60
// frames a second, the end held off so that the later levels count too), pinned so that a rule that drifts fails here. The default, release and asan builds
// must all give these values. A deliberate change to a rule the battle runs on changes them:
// run the test, and paste the line its failure prints for each battle (check that the release
// build agrees: cmake --build --preset release && build/release/tests/brinewake_tests
// --gtest_filter='Determinism.*').
struct Pinned {
  const char* scene;
  std::uint64_t hash;
};
constexpr Pinned k_pinned[] = {
    {battle::names::gamescene, 0x699fdb931e57b781ull},
    {battle::names::gamesceneMayhem, 0x22904240dd165667ull},
};

constexpr std::uint64_t k_fnv_offset = 14695981039346656037ull;
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 1099511628211ull; }

std::uint64_t mix_float(std::uint64_t h, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return mix(h, bits);
}

std::uint64_t mix_text(std::uint64_t h, const std::string& s) {
  for (char c : s) h = mix(h, static_cast<unsigned char>(c));
  return h;
}

struct Outcome {
  std::uint64_t hash = k_fnv_offset;
  int score = 0, kills = 0, level = 0, health = 0, convoy = 0;
};

// The hull and the escapes are held off the end each frame. Once a second: the score, hull, escapes, kills and level, and every top-level object's name and
// position. The objects are summed, so the order in which a scene happens to create them counts
// for nothing; what is where does.
Outcome play(const char* scene, int frames) {
  battle_test::Battle b(scene);
  engine::Object& pilot = b.h.world().create_object("Autopilot");
  pilot.transform().set_position({0, 0.4f, 58});
  pilot.add<Autopilot>();
  Outcome out;
  for (int f = 0; f < frames; ++f) {
    Score::health = Score::maxhealth;
    Score::convoy = 0;
    b.h.step();
    if (f % 60 != 0) continue;
    std::uint64_t& h = out.hash;
    h = mix(h, static_cast<std::uint64_t>(Score::score));
    h = mix(h, static_cast<std::uint64_t>(Score::health * 16 + Score::convoy));
    h = mix(h, static_cast<std::uint64_t>(Game::kills * 16 + Game::current_level));
    std::uint64_t objects = 0;
    for (auto& o : b.h.world().objects()) {
      if (o->destroy_pending() || !o->active_in_hierarchy() || o->transform().parent() != nullptr) continue;
      glm::vec3 p = o->transform().position();
      objects += mix_float(mix_float(mix_float(mix_text(k_fnv_offset, o->name()), p.x), p.y), p.z);
    }
    h = mix(h, objects);
  }
  out.score = Score::score;
  out.kills = Game::kills;
  out.level = Game::current_level;
  out.health = Score::health;
  out.convoy = Score::convoy;
  return out;
}

TEST(Determinism, ASeededBattlePlaysTheSameInEveryRunAndBuild) {
  for (const Pinned& pin : k_pinned) {
    SCOPED_TRACE(pin.scene);
    Outcome first = play(pin.scene, 60 * 120);
    Outcome second = play(pin.scene, 60 * 120);
    EXPECT_EQ(first.hash, second.hash) << "two runs from one seed in one process differ";
    // The battle must have been played, or the pin would hold nothing.
    EXPECT_GT(first.kills, 0);
    char line[160];
    std::snprintf(line, sizeof line, "    {battle::names::%s, 0x%016llxull},", pin.scene,
                  static_cast<unsigned long long>(first.hash));
#ifdef __EMSCRIPTEN__
    // The browser build rounds in other places (another C library's sin and cos, Bullet without
    // SSE), so its battles repeat among themselves but do not reach the native pins.
    continue;
#endif
    EXPECT_EQ(first.hash, pin.hash) << "the seeded battle ended elsewhere: score " << first.score << ", kills "
                                    << first.kills << ", level " << first.level << ", hull " << first.health
                                    << ", escaped " << first.convoy
                                    << ". If a rule was changed on purpose, pin the new state:\n"
                                    << line;
  }
}

}  // namespace
