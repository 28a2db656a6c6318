/*
 * Turns one stream of random numbers into touches, key presses and focus changes, and passes them
 * to the platform through one of two adapters. Each act() call first notes a scene change, then
 * either counts down a lost focus or ages the fingers and keys already down before it may start
 * one more of each. The finger slots and held keys must match what the platform was told, so that
 * a press is followed by its release. Draws come from a single generator in code order, so adding
 * or moving one changes what a seed replays.
 */
#include "app/monkey.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/world.h"
#include "engine/platform/headless_platform.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/text/format.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"

namespace app {

namespace {

// Out of the way of the attract mode's fingers (9000 and up) and of a real mouse (0).
constexpr int k_first_finger = 7100;

// The keys the game reads, the ones a battle plays with several times over so that they come up
// more often.
constexpr std::array k_keys{engine::Key::Left,   engine::Key::Right, engine::Key::Up,    engine::Key::Down,
                            engine::Key::Left,   engine::Key::Right, engine::Key::Space, engine::Key::Space,
                            engine::Key::Z,      engine::Key::X,     engine::Key::Escape, engine::Key::Enter,
                            engine::Key::P,      engine::Key::Backspace, engine::Key::A,  engine::Key::M,
                            engine::Key::Q,      engine::Key::Y,     engine::Key::Num0,  engine::Key::Num7};

}  // namespace

// --- Hands ---

void HeadlessHands::touch_begin(int finger, glm::vec2 pixels) { p_.touch_begin(k_first_finger + finger, pixels); }
// The offset must be the one touch_begin adds, so that moves and lifts name the finger that went
// down: slots 0 to 4 become 7100 to 7104.
void HeadlessHands::touch_move(int finger, glm::vec2 pixels) { p_.touch_move(k_first_finger + finger, pixels); }
void HeadlessHands::touch_end(int finger) { p_.touch_end(k_first_finger + finger); }
bool HeadlessHands::touch_cancel(int finger) {
  p_.touch_cancel(k_first_finger + finger);
  // True tells move_fingers that the finger is gone, so it sends no touch_end as well.
  return true;
}
void HeadlessHands::key(engine::Key k, bool down) { down ? p_.key_down(k) : p_.key_up(k); }
void HeadlessHands::focus(bool gained) { p_.focus(gained); }

// Turns pixels counted from the bottom left into fractions counted from the top left: on an
// 800x600 screen (200, 150) becomes (0.25, 0.75). The minimum of 1 keeps a screen without a size
// from dividing by zero.
glm::vec2 SdlHands::normalised(glm::vec2 pixels) const {
  const engine::Screen& s = world_.screen();
  float w = static_cast<float>(std::max(1, s.width));
  float h = static_cast<float>(std::max(1, s.height));
  return {std::clamp(pixels.x / w, 0.0f, 1.0f), std::clamp(1.0f - pixels.y / h, 0.0f, 1.0f)};
}

void SdlHands::touch_begin(int finger, glm::vec2 pixels) {
  glm::vec2 n = normalised(pixels);
  // Kept because touch_end is given no position, yet the Up event needs one. The slot number must
  // stay below the array's 8 entries.
  last_[static_cast<std::size_t>(finger)] = n;
  p_.push_finger(engine::SdlPlatform::FingerEvent::Down, k_first_finger + finger, n.x, n.y);
}

void SdlHands::touch_move(int finger, glm::vec2 pixels) {
  glm::vec2 n = normalised(pixels);
  last_[static_cast<std::size_t>(finger)] = n;
  p_.push_finger(engine::SdlPlatform::FingerEvent::Motion, k_first_finger + finger, n.x, n.y);
}

void SdlHands::touch_end(int finger) {
  glm::vec2 n = last_[static_cast<std::size_t>(finger)];
  p_.push_finger(engine::SdlPlatform::FingerEvent::Up, k_first_finger + finger, n.x, n.y);
}

// False sends move_fingers on to touch_end, so the finger is still lifted.
bool SdlHands::touch_cancel(int /*finger*/) { return false; }
void SdlHands::key(engine::Key k, bool down) { p_.push_key(down, k); }
void SdlHands::focus(bool gained) { p_.push_focus(gained); }

// --- The monkey ---

void Monkey::watch_scene(engine::World& world) {
  if (world.scene_name() == scene_) return;
  // The first scene seen is where the run starts, not a change. Going from A to B and back to A
  // counts two changes but lists two names.
  if (!scene_.empty()) ++scene_changes_;
  scene_ = world.scene_name();
  scenes_.insert(scene_);
  std::fputs(engine::text::format("monkey: {0:0.0} s: scene {1}\n", world.clock().time(), scene_).c_str(), stdout);
}

void Monkey::gather_targets(engine::World& world) {
  targets_.clear();
  keep_out_.clear();
  const engine::Screen& screen = world.screen();
  for (const auto& o : world.objects()) {
    if (o->destroy_pending() || !o->active_in_hierarchy()) continue;
    auto* b = o->get<engine::ui::Button>();
    if (b == nullptr || !b->visible()) continue;
    engine::ui::Bounds box = engine::ui::layout_bounds(*o);
    if (box.empty) continue;
    // Tested before interactable(), so an exit button that is greyed out is still kept clear of.
    if (o->name().find("Exit") != std::string::npos) {
      glm::vec2 a = engine::ui::layout_to_screen(glm::vec2(box.centre - box.extents), screen);
      glm::vec2 c = engine::ui::layout_to_screen(glm::vec2(box.centre + box.extents), screen);
      // Sorting the corners keeps lo below hi even if the conversion to the screen flips an axis;
      // in_keep_out relies on that.
      keep_out_.push_back({glm::min(a, c), glm::max(a, c)});
      continue;
    }
    if (b->interactable()) targets_.push_back(engine::ui::layout_to_screen(glm::vec2(box.centre), screen));
  }
}

bool Monkey::in_keep_out(glm::vec2 p) const {
  return std::any_of(keep_out_.begin(), keep_out_.end(), [&](const Box& b) {
    // The box is widened by 2 pixels: one spanning 100 to 200 across also refuses 98 and 202.
    return p.x >= b.lo.x - 2 && p.x <= b.hi.x + 2 && p.y >= b.lo.y - 2 && p.y <= b.hi.y + 2;
  });
}

// A button's middle three times in four, anywhere on the screen otherwise; never on an exit button.
glm::vec2 Monkey::pick_spot(engine::World& world) {
  const engine::Screen& s = world.screen();
  const float w = static_cast<float>(std::max(1, s.width));
  const float h = static_cast<float>(std::max(1, s.height));
  for (int attempt = 0; attempt < 8; ++attempt) {
    glm::vec2 p;
    if (!targets_.empty() && chance(0.75f)) {
      p = targets_[static_cast<std::size_t>(below(static_cast<int>(targets_.size())))] +
          glm::vec2(uniform(-6, 6), uniform(-6, 6));
    } else {
      p = {uniform(0, w - 1), uniform(0, h - 1)};
    }
    if (!in_keep_out(p)) return p;
  }
  // After eight refused spots there is no touch; move_fingers takes a negative x as that answer.
  return {-1, -1};
}

void Monkey::move_fingers(engine::World& world) {
  const engine::Screen& s = world.screen();
  const glm::vec2 top(static_cast<float>(std::max(1, s.width)) - 1, static_cast<float>(std::max(1, s.height)) - 1);
  for (int i = 0; i < k_fingers; ++i) {
    Finger& f = fingers_[static_cast<std::size_t>(i)];
    if (!f.down) continue;
    // New fingers are put down after this loop, so a count of 1 lasts until the next frame's pass.
    if (--f.frames_left <= 0) {
      f.down = false;
      // The draw comes first, so a cancel is tried for about one lift in ten; where the hands
      // refuse it, the ordinary lift below follows.
      if (chance(0.1f) && hands_.touch_cancel(i)) continue;
      hands_.touch_end(i);
      continue;
    }
    if (f.heading != glm::vec2(0)) {
      glm::vec2 next = glm::clamp(f.at + f.heading, glm::vec2(0), top);
      if (in_keep_out(next)) {
        // A drag that would enter an exit button's box stays put for this frame and goes back the
        // way it came from the next.
        f.heading = -f.heading;
        continue;
      }
      f.at = next;
      hands_.touch_move(i, f.at);
    }
  }

  // At 60 frames a second this is about seven tries a second. The walk over the world's objects
  // waits until a try succeeds and a finger is free.
  if (!chance(0.12f)) return;
  auto free = std::find_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.down; });
  if (free == fingers_.end()) return;
  gather_targets(world);
  glm::vec2 at = pick_spot(world);
  if (at.x < 0) return;
  Finger& f = *free;
  f.down = true;
  f.at = at;
  const float kind = uniform(0, 1);
  if (kind < 0.6f) {  // a tap: lifted the next frame or soon after
    f.frames_left = 1 + below(4);
    f.heading = {0, 0};
  } else if (kind < 0.85f) {  // a drag
    // 5 to 94 frames, against 1 to 4 for a tap and 20 to 219 for a hold.
    f.frames_left = 5 + below(90);
    f.heading = {uniform(-12, 12), uniform(-12, 12)};
  } else {  // a hold
    f.frames_left = 20 + below(200);
    f.heading = {0, 0};
  }
  hands_.touch_begin(static_cast<int>(free - fingers_.begin()), f.at);
  ++touches_;
}

void Monkey::press_keys() {
  for (auto it = held_.begin(); it != held_.end();) {
    if (--it->frames_left <= 0) {
      hands_.key(it->key, false);
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  if (held_.size() >= 3 || !chance(0.04f)) return;
  engine::Key k = k_keys[static_cast<std::size_t>(below(static_cast<int>(k_keys.size())))];
  // A key already down is not pressed again, or the entry that ran out first would release it
  // under the other. No second key is tried in its place.
  if (std::any_of(held_.begin(), held_.end(), [&](const HeldKey& h) { return h.key == k; })) return;
  // Half the presses last 1 to 3 frames, the rest 1 to 60.
  held_.push_back({k, 1 + below(chance(0.5f) ? 3 : 60)});
  hands_.key(k, true);
  ++keys_;
}

void Monkey::act(engine::World& world) {
  watch_scene(world);
  if (unfocused_) {
    // While the focus is away nothing else is sent. A count of 5 stays away for four more calls
    // and gives the focus back on the fifth, which does nothing further.
    if (--unfocused_frames_ > 0) return;
    unfocused_ = false;
    hands_.focus(true);
    ++focus_changes_;
    return;
  }
  if (chance(0.0015f)) {
    // The platform lets go of every key and touch the window held when it loses focus.
    for (Finger& f : fingers_) f.down = false;
    held_.clear();
    unfocused_ = true;
    unfocused_frames_ = 5 + below(180);
    hands_.focus(false);
    // Losing and regaining the focus count separately, so a full round adds two.
    ++focus_changes_;
    return;
  }
  move_fingers(world);
  press_keys();
}

void Monkey::release() {
  for (int i = 0; i < k_fingers; ++i)
    if (fingers_[static_cast<std::size_t>(i)].down) hands_.touch_end(i);
  // Keys and fingers are let go before the focus is given back, and the records are then cleared,
  // so a second call sends nothing.
  for (const HeldKey& h : held_) hands_.key(h.key, false);
  held_.clear();
  for (Finger& f : fingers_) f.down = false;
  if (unfocused_) hands_.focus(true);
  unfocused_ = false;
}

// The seed is passed in because start() seeds the generator with a value derived from it, and the
// printed one must work with --seed. Scene names come out sorted, not in the order visited.
std::string Monkey::summary(std::uint64_t seed) const {
  std::string list;
  for (const auto& s : scenes_) list += " " + s;
  return engine::text::format("monkey: seed {0}: {1} touches, {2} key presses, {3} focus changes, {4} scene changes; scenes{5}\n",
                              seed, touches_, keys_, focus_changes_, scene_changes_, list);
}

}  // namespace app
