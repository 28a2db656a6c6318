/*
 * Script calls append to one queue, and the next poll replays it in order onto the world's input
 * and then empties it. Focus changes wait in the same queue, so they keep their place among the
 * touches and keys.
 */
#include "engine/platform/headless_platform.h"

#include "engine/core/world.h"
#include "engine/platform/platform.h"

namespace engine {

bool HeadlessPlatform::pump(World& world) {
  Input& in = world.input();
  for (const Queued& q : queue_) {
    if (q.focus == 0) {
      in.apply(q.event);
      continue;
    }
    if (q.focus < 0) {
      in.release_all();
      // Touches already over are passed by, so none is ended twice.
      for (const Touch& t : in.touches())
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) in.apply({InputEvent::TouchCancel, t.finger_id});
    }
    notify_focus(world, q.focus > 0);
  }
  queue_.clear();
  return !quit_;
}

void HeadlessPlatform::touch_begin(int f, glm::vec2 p) { queue_.push_back({{InputEvent::TouchBegin, f, p}}); }
void HeadlessPlatform::touch_move(int f, glm::vec2 p) { queue_.push_back({{InputEvent::TouchMove, f, p}}); }
void HeadlessPlatform::touch_end(int f) { queue_.push_back({{InputEvent::TouchEnd, f}}); }
void HeadlessPlatform::touch_cancel(int f) { queue_.push_back({{InputEvent::TouchCancel, f}}); }
void HeadlessPlatform::key_down(Key k) { queue_.push_back({{InputEvent::KeyDown, 0, {}, k}}); }
void HeadlessPlatform::key_up(Key k) { queue_.push_back({{InputEvent::KeyUp, 0, {}, k}}); }
// The KeyUp of Key::None is only filler: a nonzero focus keeps pump from applying it.
void HeadlessPlatform::focus(bool gained) { queue_.push_back({{InputEvent::KeyUp, 0, {}, Key::None}, gained ? 1 : -1}); }

}  // namespace engine
