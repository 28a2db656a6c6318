// The fading announcement: five seconds from white to nothing, then it hides itself; showing it
// again starts afresh, while showing it during the fade keeps the fade running.
#include "game/air/fade_text_mesh.h"

#include <gtest/gtest.h>

#include "engine/render/text_mesh.h"
#include "tests/support/harness.h"

namespace {

struct Banner {
  Banner() : h({.catalogue = std::make_shared<engine::Catalogue>()}) {
    o = &h.world().create_object("LevelLabel");
    text = &o->add<engine::TextMesh>(engine::TextMeshDesc{.text = "Level 1", .color = {1, 0, 0, 0.5f}});
    o->add<FadeTextMesh>().textmesh = text;
  }
  engine::testing::Harness h;
  engine::Object* o = nullptr;
  engine::TextMesh* text = nullptr;
};

TEST(FadeTextMesh, FadesFromWhiteOverFiveSecondsAndThenHidesItself) {
  Banner b;
  b.h.step();
  EXPECT_EQ(glm::vec3(b.text->color()), glm::vec3(1, 1, 1));
  b.h.step_seconds(2.5f);
  EXPECT_NEAR(b.text->color().a, 0.5f, 0.01f);
  EXPECT_TRUE(b.o->active_self());
  b.h.step_seconds(2.6f);
  EXPECT_FALSE(b.o->active_self());
  EXPECT_EQ(b.text->color().a, 0.0f);

  b.o->set_active(true);  // shown again: a fresh fade
  b.h.step_seconds(1.0f);
  EXPECT_NEAR(b.text->color().a, 0.8f, 0.01f);
  b.o->set_active(true);  // already showing: the fade runs on
  b.h.step_seconds(1.0f);
  EXPECT_NEAR(b.text->color().a, 0.6f, 0.01f);
}

}  // namespace
