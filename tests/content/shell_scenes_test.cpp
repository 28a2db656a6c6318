// The menu's layout, read headless: the settings panel's texts sit on its steel, clear of the
// brass frame around it.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "tests/support/harness.h"

namespace {

namespace ui = engine::ui;

TEST(MenuLayout, TheSettingsTextsSitInsideThePanelsFrame) {
  engine::testing::Harness h;
  h.load("menuscene");
  h.step();
  engine::Object* panel = h.world().find("SettingsPanel");
  ASSERT_NE(panel, nullptr);
  ui::Bounds p = ui::layout_bounds(*panel);
  // The plate's frame takes the outer 10 of its 256 texels on each side; the rivets sit inside it.
  glm::vec2 frame = glm::vec2(p.size) * (10.0f / 256.0f);
  glm::vec2 lo = glm::vec2(p.centre - p.extents) + frame, hi = glm::vec2(p.centre + p.extents) - frame;
  int on_panel = 0;
  for (auto& o : h.world().objects()) {
    auto* l = o->get<ui::Label>();
    if (l == nullptr) continue;
    ui::Bounds b = ui::layout_bounds(*o);
    glm::vec2 c = b.centre;
    if (c.x < p.centre.x - p.extents.x || c.x > p.centre.x + p.extents.x || c.y < p.centre.y - p.extents.y ||
        c.y > p.centre.y + p.extents.y)
      continue;
    ++on_panel;
    glm::vec2 blo = glm::vec2(b.centre - b.extents), bhi = glm::vec2(b.centre + b.extents);
    EXPECT_TRUE(blo.x >= lo.x && blo.y >= lo.y && bhi.x <= hi.x && bhi.y <= hi.y)
        << "'" << l->text() << "' reaches the frame: " << blo.y << " below " << lo.y;
  }
  EXPECT_GE(on_panel, 8);  // SETTINGS, VOLUME, two switches with three texts each
}

}  // namespace
