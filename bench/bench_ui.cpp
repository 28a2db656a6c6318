// A UI frame: a layout of 200 widgets (buttons, labels, sprites, bars, a knob) with two fingers
// held and moving, and 20 tweens running. A steady frame allocates nothing.
#include <benchmark/benchmark.h>

#include "engine/core/alloc_counter.h"
#include "engine/ui/ui.h"
#include "tests/support/harness.h"

namespace {

using namespace engine::ui;

void BM_UiFrame(benchmark::State& state) {
  engine::testing::Harness h{{.screen = {.width = 2048, .height = 1536},
                              .catalogue = std::make_shared<engine::Catalogue>()}};
  auto& ui = *h.world().system<UiSystem>();
  ui.atlas().add("Button", {.texture = "ui"});
  engine::Object& root = h.world().create_object("UIRoot");
  root.add<Root>();
  h.world().create_object("Camera", &root).add<UiCamera>();
  engine::Object& target = h.world().create_object("menu");
  // Lays out 40 cells of five widgets, 200 in all, in ten columns and four rows: i = 0 falls at
  // (-480, -360) and i = 39 at (420, -60).
  for (int i = 0; i < 40; ++i) {
    glm::vec3 p{-480 + (i % 10) * 100, -360 + (i / 10) * 100, 0};
    auto make = [&](const char* name) -> engine::Object& {
      engine::Object& o = h.world().create_object(name, &root);
      o.transform().set_local_position(p);
      return o;
    };
    make("button").add<Button>(ButtonDesc{.size = {80, 40}, .sprite = "Button", .pressed_sprite = "Down",
                                          .on_click = {&target, "OnPressed"}});
    make("label").add<Label>(LabelDesc{.text = "0000000"});
    make("sprite").add<Sprite>(SpriteDesc{.sprite = "Button"});
    make("bar").add<ProgressBar>(ProgressBarDesc{.value = 0.5f, .foreground = "Button"});
    // At 1e9 seconds no tween finishes during the run, so the 20 started on even i stay busy in
    // every measured frame.
    auto& t = make("tween").add<TweenPosition>(TweenDesc{.to = {0, 100, 0}, .duration = 1e9f});
    if (i % 2 == 0) t.play_forward();
  }
  engine::Object& k = h.world().create_object("knob", &root);
  k.add<Knob>();
  glm::vec2 knob_px = layout_to_screen({0, 0}, h.world().screen());
  // The same point as cell i = 0, so this finger lands on the first button while the other holds
  // the knob at the layout's origin.
  glm::vec2 button_px = layout_to_screen({-480, -360}, h.world().screen());
  h.touch_begin(0, knob_px);
  h.touch_begin(1, button_px);
  // Lets the presses and first-frame set-up settle before the allocation scope opens; otherwise
  // their one-off allocations would be counted against the steady frames.
  h.step(10);
  float y = 0;
  engine::alloc::Scope scope;
  std::int64_t frames = 0;
  for (auto _ : state) {
    // Climbs from 0 to 51, then drops back to 0. The knob's finger therefore sweeps 51 pixels,
    // while the button's drifts 5.1 at most.
    y = y > 50 ? 0 : y + 1;
    h.touch_move(0, knob_px + glm::vec2(0, y));
    h.touch_move(1, button_px + glm::vec2(y * 0.1f, 0));
    h.step();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      engine::alloc::available() ? static_cast<double>(scope.allocations()) / static_cast<double>(frames) : -1;
}
BENCHMARK(BM_UiFrame);

}  // namespace

BENCHMARK_MAIN();
