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

void Input::press(Key k) {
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
