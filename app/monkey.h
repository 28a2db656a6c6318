// The monkey: random but seeded hands on the game, for soak runs. Every frame it may put fingers
// down (up to five: taps, drags, holds), lift or cancel them, press and release keys, and take the
// window's focus away and give it back. It hands all of it to the platform before the platform
// polls, so the game gets it down the same road as a player's input: real SDL events in a window,
// the scripted queue when headless. Most new touches land on a button that is showing, so the
// monkey goes wherever the buttons lead; it keeps clear of the exit buttons, or its run would end
// at the first menu.
#pragma once

#include <glm/vec2.hpp>
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/input.h"

namespace engine {
class World;
class HeadlessPlatform;
class SdlPlatform;
}  // namespace engine

namespace app {

// Where the monkey's input goes in. Positions are in pixels with the origin at the bottom left.
class MonkeyHands {
 public:
  virtual ~MonkeyHands() = default;
  virtual void touch_begin(int finger, glm::vec2 pixels) = 0;
  virtual void touch_move(int finger, glm::vec2 pixels) = 0;
  virtual void touch_end(int finger) = 0;
  // False where the platform has no cancel of its own (SDL: a touch is cancelled by a lost focus).
  virtual bool touch_cancel(int finger) = 0;
  virtual void key(engine::Key k, bool down) = 0;
  virtual void focus(bool gained) = 0;
};

class HeadlessHands final : public MonkeyHands {
 public:
  explicit HeadlessHands(engine::HeadlessPlatform& p) : p_(p) {}
  void touch_begin(int finger, glm::vec2 pixels) override;
  void touch_move(int finger, glm::vec2 pixels) override;
  void touch_end(int finger) override;
  bool touch_cancel(int finger) override;
  void key(engine::Key k, bool down) override;
  void focus(bool gained) override;

 private:
  engine::HeadlessPlatform& p_;
};

class SdlHands final : public MonkeyHands {
 public:
  SdlHands(engine::SdlPlatform& p, const engine::World& world) : p_(p), world_(world) {}
  void touch_begin(int finger, glm::vec2 pixels) override;
  void touch_move(int finger, glm::vec2 pixels) override;
  void touch_end(int finger) override;
  bool touch_cancel(int finger) override;
  void key(engine::Key k, bool down) override;
  void focus(bool gained) override;

 private:
  glm::vec2 normalised(glm::vec2 pixels) const;
  engine::SdlPlatform& p_;
  const engine::World& world_;
  std::array<glm::vec2, 8> last_{};
};

class Monkey {
 public:
  static constexpr int k_fingers = 5;

  Monkey(std::uint64_t seed, MonkeyHands& hands) : rng_(seed), hands_(hands) {}

  // Before the platform polls for the coming frame.
  void act(engine::World& world);
  // Lets go of everything it holds (before the run ends).
  void release();

  std::uint64_t touches() const { return touches_; }
  std::uint64_t keys() const { return keys_; }
  std::uint64_t focus_changes() const { return focus_changes_; }
  std::uint64_t scene_changes() const { return scene_changes_; }
  const std::set<std::string>& scenes() const { return scenes_; }
  // "monkey: seed 7: 120 touches, ..., scenes boot menuscene ..."
  std::string summary(std::uint64_t seed) const;

 private:
  struct Finger {
    bool down = false;
    glm::vec2 at{0};
    glm::vec2 heading{0};  // pixels per frame while it drags
    int frames_left = 0;   // until it is lifted
  };
  struct HeldKey {
    engine::Key key = engine::Key::None;
    int frames_left = 0;
  };

  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(float p) { return uniform(0, 1) < p; }
  void watch_scene(engine::World& world);
  void gather_targets(engine::World& world);
  bool in_keep_out(glm::vec2 pixels) const;
  glm::vec2 pick_spot(engine::World& world);
  void move_fingers(engine::World& world);
  void press_keys();

  std::mt19937_64 rng_;
  MonkeyHands& hands_;
  std::array<Finger, k_fingers> fingers_{};
  std::vector<HeldKey> held_;
  std::vector<glm::vec2> targets_;  // centres of the buttons showing, in pixels
  struct Box {
    glm::vec2 lo, hi;
  };
  std::vector<Box> keep_out_;  // the exit buttons
  bool unfocused_ = false;
  int unfocused_frames_ = 0;
  std::string scene_;
  std::uint64_t touches_ = 0, keys_ = 0, focus_changes_ = 0, scene_changes_ = 0;
  std::set<std::string> scenes_;
};

}  // namespace app
