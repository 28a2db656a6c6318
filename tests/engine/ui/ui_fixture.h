// A fitted layout root with its UI camera in a fresh headless world, touches given in layout
// units, and a behaviour that writes down the messages it hears.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "tests/support/harness.h"

namespace uitest {

// Hears void messages by name and float messages by name.
class Recorder final : public engine::Behaviour {
 public:
  Recorder(std::vector<std::string> names, std::vector<std::string> float_names = {}) {
    for (const std::string& n : names) receive(n, [this, n]() { heard.push_back(n); });
    for (const std::string& n : float_names) receive(n, [this, n](float v) {
      heard.push_back(n);
      values.push_back(v);
    });
    receive("OnDrag", [this](glm::vec3 d) { drags.push_back(d); });
  }
  std::size_t count(const std::string& n) const {
    std::size_t c = 0;
    for (const auto& h : heard) c += h == n ? 1 : 0;
    return c;
  }
  std::vector<std::string> heard;
  std::vector<float> values;
  std::vector<glm::vec3> drags;
};

struct Layout {
  explicit Layout(engine::Screen screen = {}, std::shared_ptr<engine::Catalogue> cat = nullptr)
      : h{{.screen = screen, .catalogue = cat ? cat : std::make_shared<engine::Catalogue>()}} {
    root = &h.world().create_object("UIRoot");
    root->add<engine::ui::Root>();
    engine::Object& cam = h.world().create_object("Camera", root);
    cam.add<engine::ui::UiCamera>();
    h.step();  // the root is fitted at the start of each frame
  }

  engine::ui::UiSystem& ui() { return *h.world().system<engine::ui::UiSystem>(); }
  engine::Object& make(const std::string& name, glm::vec2 layout_pos, engine::Object* parent = nullptr) {
    engine::Object& o = h.world().create_object(name, parent ? parent : root);
    o.transform().set_local_position({layout_pos, 0});
    return o;
  }
  glm::vec2 px(glm::vec2 layout) { return engine::ui::layout_to_screen(layout, h.world().screen()); }

  // Touches in layout units, delivered at the next step.
  void down(int finger, glm::vec2 layout) { h.touch_begin(finger, px(layout)); }
  void move(int finger, glm::vec2 layout) { h.touch_move(finger, px(layout)); }
  void up(int finger) { h.touch_end(finger); }

  engine::testing::Harness h;
  engine::Object* root = nullptr;
};

}  // namespace uitest
