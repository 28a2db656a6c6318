#include "engine/platform/headless_platform.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

namespace {
Touch* find_touch(Input& in, int finger) {
  for (auto& t : in.mutable_touches())
    if (t.finger_id == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}
}  // namespace

void apply_touch_begin(Input& in, int finger, glm::vec2 pos) {
  if (Touch* t = find_touch(in, finger)) {
    // A finger that begins again without an end: treat it as a move.
    t->delta_position += pos - t->position;
    t->position = pos;
    t->phase = TouchPhase::Moved;
    return;
  }
  in.mutable_touches().push_back({finger, pos, {0, 0}, TouchPhase::Began});
}

void apply_touch_move(Input& in, int finger, glm::vec2 pos) {
  Touch* t = find_touch(in, finger);
  if (t == nullptr) return;
  t->delta_position += pos - t->position;
  t->position = pos;
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void apply_touch_end(Input& in, int finger, bool canceled) {
  Touch* t = find_touch(in, finger);
  if (t == nullptr) return;
  t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

bool HeadlessPlatform::poll(World& world) {
  Input& in = world.input();
  in.begin_frame();
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::Begin: apply_touch_begin(in, e.finger, e.pos); break;
      case Event::Move: apply_touch_move(in, e.finger, e.pos); break;
      case Event::End: apply_touch_end(in, e.finger, false); break;
      case Event::Cancel: apply_touch_end(in, e.finger, true); break;
      case Event::KeyDown: in.press(e.key); break;
      case Event::KeyUp: in.release(e.key); break;
    }
  }
  queue_.clear();
  return !quit_;
}

void HeadlessPlatform::touch_begin(int f, glm::vec2 p) { queue_.push_back({Event::Begin, f, p, Key::None}); }
void HeadlessPlatform::touch_move(int f, glm::vec2 p) { queue_.push_back({Event::Move, f, p, Key::None}); }
void HeadlessPlatform::touch_end(int f) { queue_.push_back({Event::End, f, {}, Key::None}); }
void HeadlessPlatform::touch_cancel(int f) { queue_.push_back({Event::Cancel, f, {}, Key::None}); }
void HeadlessPlatform::key_down(Key k) { queue_.push_back({Event::KeyDown, 0, {}, k}); }
void HeadlessPlatform::key_up(Key k) { queue_.push_back({Event::KeyUp, 0, {}, k}); }

}  // namespace engine
