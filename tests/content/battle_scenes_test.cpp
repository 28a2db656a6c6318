// The battle HUD's layout, read headless: every text on the screen, and the figures at the top
// readable against the brightest sky.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/ui.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

namespace ui = engine::ui;
using battle_test::Battle;

ui::Bounds bounds(engine::Object& o) { return ui::layout_bounds(o, /*include_hidden=*/true); }

bool inside(const ui::Bounds& inner, const ui::Bounds& outer) {
  glm::vec3 lo = inner.centre - inner.extents, hi = inner.centre + inner.extents;
  glm::vec3 olo = outer.centre - outer.extents, ohi = outer.centre + outer.extents;
  return lo.x >= olo.x && lo.y >= olo.y && hi.x <= ohi.x && hi.y <= ohi.y;
}

// Contrast of two colours as the web's accessibility guidelines measure it (1 to 21).
float luminance(glm::vec3 c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float contrast(glm::vec3 a, glm::vec3 b) {
  float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST(BattleHud, EveryTextLiesWithinTheScreen) {
  for (const char* scene : {"gamescene", "gamesceneMayhem"}) {
    Battle b(scene);
    const ui::Bounds screen{.centre = {0, 0, 0}, .extents = {512, 384, 0}, .size = {1024, 768, 0}, .empty = false};
    int labels = 0;
    for (auto& o : b.h.world().objects()) {
      auto* l = o->get<ui::Label>();
      if (l == nullptr || l->text().empty()) continue;
      ++labels;
      EXPECT_TRUE(inside(bounds(*o), screen)) << scene << ": '" << l->text() << "' runs off the screen";
    }
    EXPECT_GT(labels, 8);
  }
}

// The captions and figures at the top stand on a dark plate; over a white sky behind the plate
// they still keep the contrast of body text (4.5:1).
TEST(BattleHud, TheTopFiguresStandOnAPlateThatKeepsThemReadable) {
  Battle b;
  b.h.step();
  Score::Addscore(120);
  auto* uis = b.h.world().system<ui::UiSystem>();
  ASSERT_NE(uis, nullptr);
  std::vector<ui::Sprite*> sprites;
  for (auto& o : b.h.world().objects())
    if (auto* s = o->get<ui::Sprite>()) sprites.push_back(s);
  for (const char* name : {"ScoreCount", "TorpedoCaption", "TorpedohudCount", "HealthCaption", "ConvoyCaption"}) {
    engine::Object* o = b.h.world().find(name);
    ASSERT_NE(o, nullptr) << name;
    auto* l = o->get<ui::Label>();
    float best = 0;
    for (ui::Sprite* s : sprites) {
      if (s->depth() >= l->depth() || !inside(bounds(*o), bounds(s->object()))) continue;
      const ui::SpriteFrame* f = uis->atlas().find(s->sprite_name());
      if (f == nullptr || !f->placeholder) continue;
      glm::vec4 plate = f->tint * s->colour();
      glm::vec3 seen = glm::vec3(plate) * plate.a + glm::vec3(1) * (1 - plate.a);  // over white
      best = std::max(best, contrast(glm::vec3(l->colour()), seen));
    }
    EXPECT_GE(best, 4.5f) << name;
  }
}

}  // namespace
