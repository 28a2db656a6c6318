// What the player did this frame: touches with their phases, and keys. The platform layer (SDL
// or the scripted headless one) fills it at the top of each frame.
#pragma once

#include <glm/vec2.hpp>
#include <array>
#include <cstdint>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int finger_id = 0;
  glm::vec2 position{0};        // pixels, origin at the bottom left of the screen
  glm::vec2 delta_position{0};  // pixels moved since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// The keys the game reads. Controllers and the external controller switch map onto these.
enum class Key : std::uint8_t {
  None, Left, Right, Up, Down, Space, Z, X, Escape, Enter, Backspace, P,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, Q, R, S, T, U, V, W, Y,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Count
};

// One touch or key event, as a script or the game itself makes them.
struct InputEvent {
  enum Kind { TouchBegin, TouchMove, TouchEnd, TouchCancel, KeyDown, KeyUp } kind;
  int finger = 0;
  glm::vec2 pos{0};
  Key key = Key::None;
};

class Input {
 public:
  // Room for every finger and a busy frame's events, so taking input never allocates.
  Input() {
    queued_.reserve(64);
    touches_.reserve(16);
  }
  const std::vector<Touch>& touches() const { return touches_; }
  int touch_count() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int i) const { return touches_[static_cast<std::size_t>(i)]; }

  bool key(Key k) const { return held_[idx(k)]; }
  bool key_down(Key k) const { return down_[idx(k)]; }
  bool key_up(Key k) const { return up_[idx(k)]; }

  // Touches and keys made by the game itself (the attract-mode autopilot) travel the same road
  // as the player's: queued now, they arrive at the next poll, after the platform's own events.
  void queue(const InputEvent& e) { queued_.push_back(e); }
  void queue_touch_begin(int finger, glm::vec2 pos) { queue({InputEvent::TouchBegin, finger, pos}); }
  void queue_touch_move(int finger, glm::vec2 pos) { queue({InputEvent::TouchMove, finger, pos}); }
  void queue_touch_end(int finger) { queue({InputEvent::TouchEnd, finger}); }
  void queue_key(Key k, bool down) { queue({down ? InputEvent::KeyDown : InputEvent::KeyUp, 0, {}, k}); }

  // For the platform layer.
  void begin_frame();  // clears went-down / went-up and drops ended touches of last frame
  void apply_queued();  // after the platform's own events of the frame
  void apply(const InputEvent& e);
  // One touch event of the frame (the SDL and headless platforms share these).
  void touch_begin(int finger, glm::vec2 pos);
  void touch_move(int finger, glm::vec2 pos);
  void touch_end(int finger, bool canceled);
  void set_touches(const std::vector<Touch>& t) { touches_ = t; }
  std::vector<Touch>& mutable_touches() { return touches_; }
  void press(Key k);
  void release(Key k);
  void release_all();

 private:
  static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
  Touch* find_live(int finger);
  std::vector<InputEvent> queued_;
  std::vector<Touch> touches_;
  std::array<bool, static_cast<std::size_t>(Key::Count)> held_{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> down_{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> up_{};
};

// Screen facts given by the platform layer.
enum class Orientation { Landscape, Portrait };
enum class RuntimePlatform { Desktop, MacDesktop, Android, IPhone, Headless };

struct Screen {
  int width = 1024;
  int height = 768;
  float dpi = 96.0f;
  RuntimePlatform platform = RuntimePlatform::Headless;
  // Full screen, as wished for; a windowed platform follows it at the top of the next frame.
  bool fullscreen = false;
  Orientation orientation() const { return width >= height ? Orientation::Landscape : Orientation::Portrait; }
};

}  // namespace engine
