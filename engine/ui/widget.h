// The base of every 2D widget: a rectangle in the layout units of its object's frame, with a colour
// and a draw order. Widgets are plain data; the renderer's UI pass reads them and the UI system
// feeds them touches. An object may carry several widgets; its bounds are their union.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"

namespace engine::ui {

class UiSystem;
class Atlas;

// Red, green, blue, alpha in 0..1.
using Colour = glm::vec4;
// A colour given as 32-bit components, 0..255 each.
constexpr Colour rgba32(int r, int g, int b, int a = 255) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          static_cast<float>(a) / 255.0f};
}

// A message bound by name: sent to the target object's behaviours, where a receiver of that name
// picks it up ("OnPlayClassicPressed"). An empty target, a destroyed one or a missing receiver is
// no error.
struct Handler {
  Ref<Object> target;
  std::string message;

  bool bound() const { return !message.empty(); }
  void call() const;
  void call(const Value& arg) const;
};

// An axis-aligned rectangle in a widget's own frame.
struct Rect {
  glm::vec2 min{0};
  glm::vec2 max{0};
  glm::vec2 size() const { return max - min; }
  glm::vec2 centre() const { return (min + max) * 0.5f; }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// What the UI system tells a widget about a finger that began on it.
struct TouchInfo {
  int finger_id = 0;
  glm::vec2 screen{0};  // pixels, origin bottom left
  glm::vec2 local{0};   // the same point in the widget's own frame
  glm::vec2 delta{0};   // pixels moved since the last frame
  bool inside = false;  // the point lies on the widget
};

// What a drag over a draggable widget sends, with the distance in pixels.
inline constexpr const char* k_drag_message = "OnDrag";

// The fields every widget's Desc starts with.
struct WidgetDesc {
  glm::vec2 size{100, 100};     // layout units
  glm::vec2 pivot{0.5f, 0.5f};  // the point of the rectangle at the object's origin; 0,0 is bottom left
  Colour colour{1, 1, 1, 1};
  int depth = 0;                // higher draws on top and takes touches first
  bool draggable = false;       // drags over it send "OnDrag" with the distance in pixels
};

class Widget : public Component {
 public:
  explicit Widget(const WidgetDesc& d = {});
  ~Widget() override;

  const glm::vec2& size() const { return size_; }
  void set_size(glm::vec2 s) { size_ = s; }
  const glm::vec2& pivot() const { return pivot_; }
  void set_pivot(glm::vec2 p) { pivot_ = p; }
  const Colour& colour() const { return colour_; }
  void set_colour(const Colour& c) { colour_ = c; }
  int depth() const { return depth_; }
  void set_depth(int d) { depth_ = d; }
  bool draggable() const { return draggable_; }
  void set_draggable(bool d) { draggable_ = d; }
  // The sorting layer it is drawn in, by name; empty: the default layer.
  const std::string& sorting_layer() const { return sorting_layer_; }
  void set_sorting_layer(std::string_view name) { sorting_layer_.assign(name); }

  // Drawn this frame: enabled on an active object.
  bool visible() const { return is_active_and_enabled(); }
  // The rectangle in the object's own frame.
  Rect local_rect() const;

  // Touch state the UI system keeps: a finger that began here is still down (and over it).
  bool held() const { return held_ > 0; }
  bool held_over() const { return held_over_; }
  // Some current touch lies over it.
  bool hovered() const { return hovered_; }

  // Whether a touch that begins over it is given to it.
  virtual bool accepts_touch() const { return draggable_; }
  // Sprite names are looked up in the atlas before drawing.
  virtual void resolve_sprites(Atlas&) {}

  UiSystem* system() const { return system_; }

 protected:
  friend class UiSystem;
  // A finger began on the widget.
  virtual void on_touch_down(const TouchInfo&) {}
  // Each frame the finger stays down, its first frame included; sends "OnDrag" by default when
  // draggable and the finger moved.
  virtual void on_touch_held(const TouchInfo& t);
  // The finger was lifted or the touch was lost. `click`: it ended on the widget.
  virtual void on_touch_up(const TouchInfo&, bool /*click*/) {}

  void on_attach() override;
  void on_detach() override;

 private:
  glm::vec2 size_;
  glm::vec2 pivot_;
  Colour colour_;
  int depth_;
  bool draggable_;
  std::string sorting_layer_;
  int held_ = 0;
  bool held_over_ = false;
  bool hovered_ = false;
  UiSystem* system_ = nullptr;
};

}  // namespace engine::ui
