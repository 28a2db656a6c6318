/*
 * Turns touch and key events into the state read during a frame: touch phases and movement, held
 * keys, and down and up flags. begin_frame must come first, since it clears the last frame's flags
 * and movement. Platform events then go through apply or the direct calls, and apply_queued adds
 * the game's own.
 */
#include "engine/core/input.h"

#include <algorithm>

namespace engine {

void Input::begin_frame() {
  down_.fill(false);
  up_.fill(false);
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (auto& t : touches_) {
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    t.delta_position = {0, 0};
  }
}

// Skips ended touches, which stay listed until the next begin_frame, so a finger lifted and put
// down again in one frame gets a second entry. The pointer holds only until touches_ changes.
Touch* Input::find_live(int finger) {
  for (auto& t : touches_)
    if (t.finger_id == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

void Input::touch_begin(int finger, glm::vec2 pos) {
  if (Touch* t = find_live(finger)) {
    // A finger that begins again without an end: treat it as a move.
    t->delta_position += pos - t->position;
    t->position = pos;
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    return;
  }
  touches_.push_back({finger, pos, {0, 0}, TouchPhase::Began});
}

void Input::touch_move(int finger, glm::vec2 pos) {
  Touch* t = find_live(finger);
  if (t == nullptr) return;
  // Adds up over the frame: moves from x 10 to 14 and then 19 leave a delta of 9.
  t->delta_position += pos - t->position;
  t->position = pos;
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::touch_end(int finger, bool canceled) {
  Touch* t = find_live(finger);
  if (t == nullptr) return;
  t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

void Input::apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::TouchBegin: touch_begin(e.finger, e.pos); break;
    case InputEvent::TouchMove: touch_move(e.finger, e.pos); break;
    case InputEvent::TouchEnd: touch_end(e.finger, false); break;
    case InputEvent::TouchCancel: touch_end(e.finger, true); break;
    case InputEvent::KeyDown: press(e.key); break;
    case InputEvent::KeyUp: release(e.key); break;
  }
}

void Input::apply_queued() {
  for (const InputEvent& e : queued_) apply(e);
  queued_.clear();
}

void Input::press(Key k) {
  // A repeated press of a held key raises no new down flag. Press and release within one frame
  // leave both flags set and the key not held.
  if (!held_[idx(k)]) down_[idx(k)] = true;
  held_[idx(k)] = true;
}

void Input::release(Key k) {
  if (held_[idx(k)]) up_[idx(k)] = true;
  held_[idx(k)] = false;
}

void Input::release_all() {
  for (std::size_t i = 0; i < held_.size(); ++i)
    if (held_[i]) release(static_cast<Key>(i));
}

}  // namespace engine
