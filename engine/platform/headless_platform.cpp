#include "engine/platform/headless_platform.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

bool HeadlessPlatform::poll(World& world) {
  Input& in = world.input();
  in.begin_frame();
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::Begin: in.touch_begin(e.finger, e.pos); break;
      case Event::Move: in.touch_move(e.finger, e.pos); break;
      case Event::End: in.touch_end(e.finger, false); break;
      case Event::Cancel: in.touch_end(e.finger, true); break;
      case Event::KeyDown: in.press(e.key); break;
      case Event::KeyUp: in.release(e.key); break;
    }
  }
  queue_.clear();
  in.apply_queued();
  return !quit_;
}

void HeadlessPlatform::touch_begin(int f, glm::vec2 p) { queue_.push_back({Event::Begin, f, p, Key::None}); }
void HeadlessPlatform::touch_move(int f, glm::vec2 p) { queue_.push_back({Event::Move, f, p, Key::None}); }
void HeadlessPlatform::touch_end(int f) { queue_.push_back({Event::End, f, {}, Key::None}); }
void HeadlessPlatform::touch_cancel(int f) { queue_.push_back({Event::Cancel, f, {}, Key::None}); }
void HeadlessPlatform::key_down(Key k) { queue_.push_back({Event::KeyDown, 0, {}, k}); }
void HeadlessPlatform::key_up(Key k) { queue_.push_back({Event::KeyUp, 0, {}, k}); }

}  // namespace engine
