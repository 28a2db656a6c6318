// A battle scene in the headless harness, with the secured store keyed as the boot scene would.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace battle_test {

inline constexpr const char* k_secret = "TestSecret0123456789a";

struct Battle {
  explicit Battle(const char* scene = "gamescene", engine::Screen screen = {},
                  std::shared_ptr<const engine::Catalogue> catalogue = {})
      : h(desc(screen, std::move(catalogue))) {
    Vaultrix::SetSecretKey(k_secret);
    Gen::Reset();
    Gen::GenStart();
    h.load(scene);
    h.step();  // the scene's behaviours start
  }
  static engine::testing::HarnessDesc desc(engine::Screen s, std::shared_ptr<const engine::Catalogue> c) {
    engine::testing::HarnessDesc d;
    d.screen = s;
    d.catalogue = std::move(c);
    return d;
  }
  Game& game() { return *h.world().find("Game")->get<Game>(); }
  std::vector<engine::Object*> ships() {
    std::vector<engine::Object*> out;
    h.world().find_all_with_tag("Ship", out);
    return out;
  }
  // Steps while holding off the end of the battle, for tests of what happens over long play.
  void play(float seconds) {
    int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) {
      Score::convoy = 0;
      Score::health = 6;
      h.step();
    }
  }
  void clear_ships() {
    for (auto* o : ships()) h.world().destroy(*o);
    Game::lanesused.fill(0);
    Game::numshipsinplay = Game::numfriendlyinplay = 0;
    h.step();
  }
  engine::testing::Harness h;
};

}  // namespace battle_test
