// Every scene and template the game looks up by name is in the catalogue, and every button of
// every scene sends a message its target receives, so a missing builder or a misspelt name fails
// here and not in a player's run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "content/catalogue.h"
#include "engine/ui/ui.h"
#include "game/air/names.h"
#include "game/battle/names.h"
#include "game/battle/tables.h"
#include "game/fleet/names.h"
#include "game/retro/names.h"
#include "game/scores/names.h"
#include "game/shell/names.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace {

// Names the game already looks up whose builders or receivers are still to come. Whoever builds
// one takes it off this list in the same commit; the test fails while a built name stays on it.
const std::vector<std::string_view> k_still_to_come = {
};

bool still_to_come(std::string_view name) {
  return std::find(k_still_to_come.begin(), k_still_to_come.end(), name) != k_still_to_come.end();
}

struct LookedUp {
  std::string_view name;
  bool scene;  // else a template
};

template <class Scenes, class Templates>
void add(std::vector<LookedUp>& out, const Scenes& scenes, const Templates& templates) {
  for (const char* s : scenes) out.push_back({s, true});
  for (const char* t : templates) out.push_back({t, false});
}

// Every scene and template name the game and the run loop look up.
std::vector<LookedUp> looked_up() {
  std::vector<LookedUp> out{{content::k_first_scene, true}};
  add(out, shell::names::scenes, shell::names::templates);
  add(out, battle::names::scenes, battle::names::templates);
  add(out, fleet::names::scenes, fleet::names::templates);
  add(out, air::names::scenes, air::names::templates);
  add(out, scores::names::scenes, scores::names::templates);
  add(out, retro::names::scenes, retro::names::templates);
  for (const char* p : battle::names::pools) out.push_back({p, false});
  for (const ships_struct& s : battle_tables::Ships) out.push_back({s.ResourceTxt, false});
  return out;
}

TEST(Catalogue, RegistersEveryNameTheGameLooksUp) {
  auto c = content::catalogue();
  for (const LookedUp& n : looked_up()) {
    bool registered = n.scene ? c->find_scene(n.name) != nullptr : c->find_template(n.name) != nullptr;
    const char* kind = n.scene ? "scene " : "template ";
    if (still_to_come(n.name)) {
      EXPECT_FALSE(registered) << kind << n.name << " is registered now: take it off the names still to come";
    } else {
      EXPECT_TRUE(registered) << kind << n.name << " is looked up, but nothing registers it";
    }
  }
}

bool receives(const engine::Object& o, std::string_view message) {
  std::vector<engine::Behaviour*> behaviours;
  o.get_all<engine::Behaviour>(behaviours);
  return std::any_of(behaviours.begin(), behaviours.end(), [&](auto* b) { return b->receives(message); });
}

// Each registered scene a frame after it starts: every bound button handler reaches a behaviour
// that receives its message, and a button whose receiver is still to come is disabled.
TEST(Catalogue, EveryButtonOfEverySceneReachesItsReceiver) {
  for (const std::string& scene : content::catalogue()->scene_names()) {
    SCOPED_TRACE(scene);
    engine::testing::Harness h;
    Vaultrix::SetSecretKey("TestSecret0123456789a");
    ASSERT_TRUE(h.load(scene));
    h.step();
    int buttons = 0;
    for (const auto& o : h.world().objects()) {
      auto* b = o->get<engine::ui::Button>();
      if (b == nullptr) continue;
      ++buttons;
      for (const engine::ui::Handler* handler : {&b->on_click, &b->on_down, &b->on_up}) {
        if (!handler->bound()) continue;
        const engine::Object* target = handler->target.get();
        ASSERT_NE(target, nullptr) << o->name() << " sends " << handler->message << " to nothing";
        if (still_to_come(handler->message)) {
          EXPECT_FALSE(b->interactable())
              << o->name() << " is enabled, but " << handler->message << " is still to come";
        } else {
          EXPECT_TRUE(receives(*target, handler->message))
              << o->name() << " sends " << handler->message << ", which " << target->name() << " does not receive";
        }
      }
    }
    if (scene == shell::names::menuscene) {
      EXPECT_GT(buttons, 5);
    }
  }
}

// The instructions tell of nothing the game does not have yet.
TEST(Catalogue, TheInstructionsSpeakOnlyOfWhatIsBuilt) {
  struct Topic {
    const char* word;  // lower case
    std::string_view name;
    bool scene;
  };
  const Topic topics[] = {
      {"retro", retro::names::RetroGame, true},
      {"high score", scores::names::HighScores, true},
      {"aircraft", air::names::zero, false},
      {"crate", air::names::HealthCrate, false},
  };
  engine::testing::Harness h;
  ASSERT_TRUE(h.load(shell::names::instruct1scene));
  std::string page;
  for (const auto& o : h.world().objects())
    if (auto* l = o->get<engine::ui::Label>()) page += l->text() + "\n";
  std::transform(page.begin(), page.end(), page.begin(), [](unsigned char ch) { return std::tolower(ch); });
  ASSERT_NE(page.find("torpedoes"), std::string::npos) << page;
  auto c = content::catalogue();
  for (const Topic& t : topics) {
    bool built = t.scene ? c->find_scene(t.name) != nullptr : c->find_template(t.name) != nullptr;
    if (!built) {
      EXPECT_EQ(page.find(t.word), std::string::npos) << "the page tells of " << t.word << ":\n" << page;
    }
  }
}

}  // namespace
