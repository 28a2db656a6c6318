// The UI system: keeps the world's widgets, tweens, roots and UI cameras, and the sprite atlas.
//
// Each frame:
//   begin_frame  — roots are fitted to the screen and pixel cameras sized, before any behaviour
//                  runs, so code and touches see this frame's layout;
//   after_update — the frame's touches reach the widgets (after the behaviours' update, so a
//                  root scaled by a behaviour is already in place; handlers bound by name run
//                  here), then tweens advance, each on game time or on real time;
//   end_frame    — sprite names are resolved for drawing; unknown ones are warned about once.
// Touches are read, never consumed: the game still sees every one of them in world.input().
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.h"
#include "engine/math/camera.h"
#include "engine/ui/atlas.h"

namespace engine {
class World;
}

namespace engine::ui {

class Widget;
class Tween;
class Root;
class UiCamera;
class OrthoCamera;
class FrameCamera;

// The 2D pass's sorting layers, bottom to top. "Default" is always the first; a name that was
// never added draws in it.
class SortingLayers {
 public:
  SortingLayers() { names_.emplace_back("Default"); }
  // Adds a layer on top of the others; adding a known name again keeps its place.
  int add(std::string_view name);
  // The layer's place from the bottom; 0 for the default layer, an empty or an unknown name.
  int order(std::string_view name) const;
  bool contains(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

class UiSystem final : public System {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;

  Atlas& atlas() { return atlas_; }
  const Atlas& atlas() const { return atlas_; }
  SortingLayers& sorting_layers() { return sorting_layers_; }
  const SortingLayers& sorting_layers() const { return sorting_layers_; }

  void begin_frame() override;
  void after_update() override;
  void end_frame() override;

  // The camera touches go through: the first active UiCamera, or a camera at the origin with a
  // view two units high.
  math::Camera touch_camera() const;
  // A screen point (pixels, origin bottom left) on the plane of that camera's view.
  glm::vec3 screen_to_world(glm::vec2 pixels) const;
  // The topmost widget that takes touches under a screen point, or none.
  Widget* widget_at(glm::vec2 pixels) const;

  // Registered widgets in the order they were added; between frames no entry is empty.
  const std::vector<Widget*>& widgets() const { return widgets_.items; }
  const std::vector<UiCamera*>& cameras() const { return cameras_.items; }

  // For the components.
  void add(Widget& w) { widgets_.add(&w); }
  void remove(Widget& w);
  void add(Tween& t) { tweens_.add(&t); }
  void remove(Tween& t) { tweens_.remove(&t); }
  void add(Root& r) { roots_.add(&r); }
  void remove(Root& r) { roots_.remove(&r); }
  void add(UiCamera& c) { cameras_.add(&c); }
  void remove(UiCamera& c) { cameras_.remove(&c); }
  void add(OrthoCamera& c) { ortho_cameras_.add(&c); }
  void remove(OrthoCamera& c) { ortho_cameras_.remove(&c); }
  void add(FrameCamera& c) { frame_cameras_.add(&c); }
  void remove(FrameCamera& c) { frame_cameras_.remove(&c); }

 private:
  // Removal leaves a hole, so that a handler removing a component never shifts a running loop.
  template <class T>
  struct Registry {
    std::vector<T*> items;
    std::size_t holes = 0;
    void add(T* p) { items.push_back(p); }
    void remove(T* p) {
      auto it = std::find(items.begin(), items.end(), p);
      if (it == items.end()) return;
      *it = nullptr;
      ++holes;
    }
    void compact() {
      if (holes == 0) return;
      items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
      holes = 0;
    }
  };

  // A finger that began on a widget.
  struct Finger {
    int id = 0;
    Widget* widget = nullptr;
    bool seen = false;  // still among this frame's touches
  };

  void handle_touches();
  void update_hover();
  void advance_tweens();
  void release(std::size_t finger_index, const struct TouchInfo& info, bool click);
  bool touch_inside(const Widget& w, glm::vec2 pixels, glm::vec2* local) const;
  Finger* finger(int id);

  World& world_;
  Atlas atlas_;
  SortingLayers sorting_layers_;
  Registry<Widget> widgets_;
  Registry<Tween> tweens_;
  Registry<Root> roots_;
  Registry<UiCamera> cameras_;
  Registry<OrthoCamera> ortho_cameras_;
  Registry<FrameCamera> frame_cameras_;
  std::vector<Finger> fingers_;
  std::vector<int> previous_ids_;  // fingers still down at the end of the previous frame
  std::vector<int> current_ids_;
};

}  // namespace engine::ui
