// The attract mode's pilot in the menu: it starts every mode in turn, so that a run left to itself
// goes through all of them, or keeps to the one battle the run was started in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/catalogue.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/retro/names.h"
#include "game/scores/attract_pilot.h"
#include "game/shell/names.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace {

// The real menu, with empty stand-ins for the scenes it leads to: a load shows as the scene's name.
std::shared_ptr<const engine::Catalogue> menu_and_stand_ins() {
  auto cat = std::make_shared<engine::Catalogue>(*content::catalogue());
  for (const char* s : {battle::names::gamescene, battle::names::gamesceneMayhem, retro::names::RetroGame})
    cat->add_scene(s, [](engine::World&) {});
  return cat;
}

// Each time round: the menu is shown, and the battle the pilot's tap starts is recorded.
std::vector<std::string> battles_started(const char* kept, int rounds) {
  engine::testing::Harness h({.catalogue = menu_and_stand_ins()});
  Gen::Reset();
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  engine::Object& o = h.world().create_object("Pilot");
  o.set_survives_load(true);
  o.add<AttractPilot>().keep_to(kept);
  std::vector<std::string> started;
  for (int r = 0; r < rounds; ++r) {
    h.load(shell::names::MenuScene);
    for (int i = 0; i < 600 && h.world().scene_name() == shell::names::MenuScene; ++i) h.step();
    started.push_back(h.world().scene_name());
    h.step();  // the pilot sees the battle it started
  }
  return started;
}

TEST(AttractPilot, StartsEveryModeInTurnOrKeepsToTheBattleItWasGiven) {
  using battle::names::gamescene;
  using battle::names::gamesceneMayhem;
  using retro::names::RetroGame;
  struct Case {
    const char* kept;
    std::vector<std::string> started;
  };
  const Case cases[] = {
      {"", {gamescene, gamesceneMayhem, RetroGame, gamescene}},
      {shell::names::menuscene, {gamescene, gamesceneMayhem, RetroGame, gamescene}},
      {gamesceneMayhem, {gamesceneMayhem, gamesceneMayhem, gamesceneMayhem}},
      {RetroGame, {RetroGame, RetroGame}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    EXPECT_EQ(battles_started(c.kept, static_cast<int>(c.started.size())), c.started);
  }
  Vaultrix::Forget();
}

}  // namespace
