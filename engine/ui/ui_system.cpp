/*
 * Drives the registered widgets, roots, cameras and tweens through three steps of a frame:
 * begin_frame fits roots and cameras to the screen, after_update handles touches, hover and
 * tweens, and end_frame tidies the lists and resolves the sprites of visible widgets. A touch
 * belongs to the widget it lands on until it is lifted, even when it slides off, and one that
 * lands on nothing grabs nothing later. Two lists of finger ids, swapped after each pass, tell new
 * touches from known ones.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/camera.h"
#include "engine/ui/layout.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"

namespace engine::ui {

int SortingLayers::add(std::string_view name) {
  // An empty name means layer 0 and is not stored.
  if (name.empty()) return 0;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  names_.emplace_back(name);
  return static_cast<int>(names_.size() - 1);
}

int SortingLayers::order(std::string_view name) const {
  if (name.empty()) return 0;
  // Starts at 1 because a match at 0 and an unknown name both give 0.
  for (std::size_t i = 1; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return 0;
}

bool SortingLayers::contains(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

UiSystem::UiSystem(World& world) : world_(world), atlas_(&world.log()) {
  fingers_.reserve(16);
  previous_ids_.reserve(16);
  current_ids_.reserve(16);
}

UiSystem::~UiSystem() = default;

void UiSystem::remove(Widget& w) {
  widgets_.remove(&w);
  // Fingers keep no pointer to a removed widget; the entry itself stays, with a null widget, for
  // handle_touches to drop. Erasing here would shift the list under a handler's caller.
  for (Finger& f : fingers_)
    if (f.widget == &w) f.widget = nullptr;
}

void UiSystem::begin_frame() {
  const Screen& screen = world_.screen();
  for (Root* r : roots_.items)
    if (r != nullptr && r->is_active_and_enabled()) r->fit(screen);
  for (OrthoCamera* c : ortho_cameras_.items)
    if (c != nullptr && c->is_active_and_enabled()) c->fit(screen);
  for (FrameCamera* c : frame_cameras_.items)
    if (c != nullptr && c->is_active_and_enabled()) c->fit(screen);
}

void UiSystem::after_update() {
  widgets_.compact();
  // Touches are tested where the widgets stand before this frame's tweens move them.
  handle_touches();
  update_hover();
  advance_tweens();
}

void UiSystem::end_frame() {
  // Compacting comes first, as the loop over widgets below does not test for null.
  widgets_.compact();
  tweens_.compact();
  roots_.compact();
  cameras_.compact();
  ortho_cameras_.compact();
  frame_cameras_.compact();
  for (Widget* w : widgets_.items)
    if (w->visible()) w->resolve_sprites(atlas_);
}

math::Camera UiSystem::touch_camera() const {
  // The first active camera serves all touches. With none, a default orthographic camera with a
  // view two units high stands in.
  for (UiCamera* c : cameras_.items)
    if (c != nullptr && c->is_active_and_enabled()) return c->camera();
  math::Camera c;
  c.orthographic = true;
  c.ortho_half_height = 1;
  return c;
}

glm::vec3 UiSystem::screen_to_world(glm::vec2 px) const {
  const Screen& s = world_.screen();
  glm::vec2 size{static_cast<float>(s.width), static_cast<float>(s.height)};
  if (size.x <= 0 || size.y <= 0) return {0, 0, 0};
  return touch_camera().screen_to_world({px, 0}, size);
}

bool UiSystem::touch_inside(const Widget& w, glm::vec2 px, glm::vec2* local) const {
  // Testing in the widget's own frame lets a plain rectangle check serve for rotated and scaled
  // widgets. The local point is written even when it lies outside.
  glm::vec3 p = w.transform().inverse_transform_point(screen_to_world(px));
  if (local != nullptr) *local = {p.x, p.y};
  return w.local_rect().contains({p.x, p.y});
}

Widget* UiSystem::widget_at(glm::vec2 px) const {
  Widget* best = nullptr;
  for (Widget* w : widgets_.items) {
    if (w == nullptr || !w->visible() || !w->accepts_touch()) continue;
    // Later widgets win ties, as they draw later.
    if (best != nullptr && w->depth() < best->depth()) continue;
    if (touch_inside(*w, px, nullptr)) best = w;
  }
  return best;
}

UiSystem::Finger* UiSystem::finger(int id) {
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

void UiSystem::release(std::size_t i, const TouchInfo& info, bool click) {
  Widget* w = fingers_[i].widget;
  // The entry goes before on_touch_up runs, so a handler that changes the list cannot leave this
  // index stale.
  fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
  if (w == nullptr) return;
  // Counts fingers, since several can hold one widget; held_over_ is cleared only when the last
  // one leaves.
  w->held_ = std::max(0, w->held_ - 1);
  if (w->held_ == 0) w->held_over_ = false;
  w->on_touch_up(info, click);
}

void UiSystem::handle_touches() {
  const std::vector<Touch>& touches = world_.input().touches();
  current_ids_.clear();
  for (Finger& f : fingers_) f.seen = false;

  for (const Touch& t : touches) {
    bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    // Lifted ids are left out, so the same id can count as new in the next frame.
    if (!lifted) current_ids_.push_back(t.finger_id);
    bool known_before =
        std::find(previous_ids_.begin(), previous_ids_.end(), t.finger_id) != previous_ids_.end();
    // A finger put down and lifted between two frames shows up only as ended: a tap where it is.
    bool began = t.phase == TouchPhase::Began || (t.phase == TouchPhase::Ended && !known_before);

    Finger* f = finger(t.finger_id);
    if (began && f != nullptr) {
      // The same finger id began again without an end we saw: the old press is lost.
      std::size_t i = static_cast<std::size_t>(f - fingers_.data());
      TouchInfo info{.finger_id = t.finger_id, .screen = t.position};
      release(i, info, false);
      f = nullptr;
    }
    if (began) {
      // A press counts where the finger landed, not where it has moved since: at (110, 50) with a
      // delta of (10, 0) it is tested at (100, 50).
      glm::vec2 start = t.phase == TouchPhase::Began ? t.position - t.delta_position : t.position;
      if (Widget* w = widget_at(start)) {
        fingers_.push_back({t.finger_id, w, true});
        f = &fingers_.back();
        ++w->held_;
        TouchInfo info{.finger_id = t.finger_id, .screen = start, .delta = {0, 0}, .inside = true};
        touch_inside(*w, start, &info.local);
        w->on_touch_down(info);
        f = finger(t.finger_id);  // the handler may have run code that touched the list
      }
    }
    if (f == nullptr) continue;
    f->seen = true;
    std::size_t i = static_cast<std::size_t>(f - fingers_.data());
    Widget* w = f->widget;
    TouchInfo info{.finger_id = t.finger_id, .screen = t.position, .delta = t.delta_position};
    // The widget was removed while held, so there is nobody to notify.
    if (w == nullptr) {
      fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!w->visible() || !w->accepts_touch()) {
      // Hidden or disabled under the finger: let go without a click.
      release(i, info, false);
      continue;
    }
    info.inside = touch_inside(*w, t.position, &info.local);
    w->held_over_ = info.inside;
    w->on_touch_held(info);
    if (lifted) {
      // on_touch_held may have changed the list, so the finger is looked up again by id instead of
      // reusing f or i.
      Finger* still = finger(t.finger_id);
      if (still == nullptr) continue;
      // A click needs a real end, inside the widget, which must still be visible and accept
      // touches after its handlers ran. A cancelled touch releases without one.
      release(static_cast<std::size_t>(still - fingers_.data()), info,
              t.phase == TouchPhase::Ended && info.inside && still->widget != nullptr &&
                  still->widget->visible() && still->widget->accepts_touch());
    }
  }

  // Fingers whose touch went away without an end (the input was reset): let go.
  for (std::size_t i = fingers_.size(); i-- > 0;) {
    // Walks backwards because release erases the entry at i.
    if (fingers_[i].seen) continue;
    TouchInfo info{.finger_id = fingers_[i].id};
    release(i, info, false);
  }
  // Swapping keeps both buffers' storage; the old ids are cleared at the start of the next pass.
  std::swap(previous_ids_, current_ids_);
}

void UiSystem::update_hover() {
  const std::vector<Touch>& touches = world_.input().touches();
  for (Widget* w : widgets_.items) {
    if (w == nullptr) continue;
    bool over = false;
    // Independent of which widget holds the finger and of depth, so overlapping widgets can be
    // hovered together.
    if (w->visible() && w->accepts_touch())
      for (const Touch& t : touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && touch_inside(*w, t.position, nullptr)) {
          over = true;
          break;
        }
    w->hovered_ = over;
  }
}

void UiSystem::advance_tweens() {
  const Clock& clock = world_.clock();
  // Uses an index and reads the size again each time, because a finished tween's handler may add
  // tweens and move the storage.
  for (std::size_t i = 0; i < tweens_.items.size(); ++i) {
    Tween* t = tweens_.items[i];
    if (t == nullptr || !t->playing() || !t->is_active_and_enabled()) continue;
    t->advance(t->ignore_time_scale ? clock.unscaled_delta_time() : clock.delta_time());
  }
}

}  // namespace engine::ui
