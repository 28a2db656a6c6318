/*
 * Answers battle events with sound, camera shake, a screen-edge flash, score texts and ship
 * bursts. Callers use the static functions, which pass the event to the current instance and do
 * nothing when there is none. The event methods start an effect and set its timer; update then
 * runs shake, flash and popups down by delta_time. Popups and bursts come from fixed sets used in
 * turn, so a new one takes over the slot used longest ago.
 */
#include "game/battle/feedback.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_mesh.h"
#include "engine/text/format.h"
#include "engine/ui/sprite.h"
#include "game/battle/score.h"
#include "game/shell/diagnostics.h"

engine::Ref<Feedback> Feedback::instance;

namespace {
constexpr glm::vec4 k_gain{1.0f, 0.88f, 0.35f, 1.0f};
constexpr glm::vec4 k_loss{1.0f, 0.3f, 0.25f, 1.0f};
// The "+N" starts a little above the point, so it is not lost in the blast.
constexpr float k_popup_lift = 6.0f;
}  // namespace

void Feedback::HullHit() {
  if (Feedback* f = instance.get()) f->hull_hit();
}
void Feedback::Points(int val, glm::vec3 at) {
  // Once the score is final nothing more is won.
  if (Feedback* f = instance.get(); f != nullptr && val != 0 && !Score::frozen) f->points(val, at);
}
void Feedback::ShipDown(glm::vec3 at) {
  if (Feedback* f = instance.get()) f->ship_down(at);
}
void Feedback::LevelUp() {
  if (Feedback* f = instance.get()) f->play(f->Sfx_LevelUp);
}
void Feedback::ShipEscaped() {
  if (Feedback* f = instance.get()) f->play(f->Sfx_Escaped);
}
void Feedback::NearMiss(glm::vec3) {
  if (Feedback* f = instance.get()) f->play(f->Sfx_Splash);
}
void Feedback::CrateCollected() {
  if (Feedback* f = instance.get()) f->play(f->Sfx_LevelUp);
}
void Feedback::Button() {
  if (Feedback* f = instance.get()) f->play(f->Sfx_Button);
}

void Feedback::start() {
  instance = this;
  shake_left = flash_left = 0;
  // An age of k_popup_seconds marks a slot as free; at 0 update would treat them all as showing.
  for (auto& p : popup_state_) p.age = k_popup_seconds;
  for (auto& t : Popups)
    if (engine::TextMesh* m = t.get()) m->object().set_active(false);
  if (engine::ui::Sprite* s = EdgeFlash.get()) s->object().set_active(false);
}

void Feedback::on_destroy() {
  // A newer Feedback may already have taken over instance in its start, and that one must stay.
  if (instance.get() == this) instance = {};
}

void Feedback::play(const engine::AudioClipPtr& clip) {
  if (engine::AudioSource* a = asource.get(); a != nullptr && clip) a->play_one_shot(clip);
}

void Feedback::hull_hit() {
  // Not numbered: a trace for reading a headless battle's log, like the spawn clock's.
  D::log("Hull hit at {0:0.00} s, health {1}", now(), Score::health);
  shake_left = k_shake_seconds;
  flash_left = k_flash_seconds;
  if (engine::ui::Sprite* s = EdgeFlash.get()) s->object().set_active(true);
  play(Sfx_Alarm);
}

void Feedback::points(int val, glm::vec3 at) {
  std::size_t i = next_popup_;
  // The turn moves on even when this slot has no text object, so one empty slot cannot block the
  // others.
  next_popup_ = (next_popup_ + 1) % k_popups;
  engine::TextMesh* m = Popups[i].get();
  if (m == nullptr) return;
  Popup& p = popup_state_[i];
  p.age = 0;
  p.at = at + glm::vec3(0, k_popup_lift, 0);
  p.colour = val > 0 ? k_gain : k_loss;
  m->set_text(val > 0 ? engine::text::format("+{0}", val) : engine::text::format("{0}", val));
  m->set_color(p.colour);
  m->object().transform().set_position(p.at);
  m->object().set_active(true);
}

void Feedback::ship_down(glm::vec3 at) {
  D::log("Ship down at {0:0.00} s at ({1:0}, {2:0})", now(), at.x, at.z);
  engine::Object* b = Bursts[next_burst_].get();
  next_burst_ = (next_burst_ + 1) % k_bursts;
  if (b == nullptr) return;
  b->transform().set_position(at);
  b->set_active(true);
  b->each_in_children<engine::ParticleSystem>(
      [](engine::ParticleSystem& p) {
        // Stopped first, because a burst taken over may still be playing for an earlier ship.
        p.stop(true);
        p.play();
        p.emit(p.desc().max_particles);
      },
      true);
  if (auto* a = b->get<engine::AudioSource>()) a->play();
}

// Xorshift noise from -1 to 1: the low 16 bits give 0 / 32767.5 - 1 = -1 at the least and 65535 /
// 32767.5 - 1 = 1 at the most. noise_ must not be zero, since xorshift maps zero to itself. Using
// its own state leaves the sequence of world().random() untouched.
float Feedback::noise() {
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  return static_cast<float>(noise_ & 0xffffu) / 32767.5f - 1.0f;
}

void Feedback::shake_step(float dt) {
  engine::CameraComponent* cam = engine::main_camera(world());
  if (shake_left > 0) {
    shake_left = std::max(0.0f, shake_left - dt);
    // Strongest at the hit, dying away to nothing.
    float k = k_shake_units * shake_left / k_shake_seconds;
    if (cam != nullptr) cam->set_shake_offset(glm::vec3(noise(), noise(), 0) * k);
    offset_set_ = true;
  } else if (offset_set_) {
    // Cleared once after the shake has run out; from then on the offset is left alone until the
    // next hit.
    if (cam != nullptr) cam->set_shake_offset({0, 0, 0});
    offset_set_ = false;
  }
}

void Feedback::update() {
  float dt = delta_time();
  shake_step(dt);

  if (engine::ui::Sprite* s = EdgeFlash.get()) {
    if (flash_left > 0) {
      flash_left = std::max(0.0f, flash_left - dt);
      glm::vec4 c = s->colour();
      c.a = flash_left / k_flash_seconds;
      s->set_colour(c);
      if (flash_left <= 0) s->object().set_active(false);
    }
  }

  for (std::size_t i = 0; i < k_popups; ++i) {
    Popup& p = popup_state_[i];
    if (p.age >= k_popup_seconds) continue;
    // Aged before the text is looked up, so a popup whose object has gone still runs out and drops
    // from popups_showing.
    p.age += dt;
    engine::TextMesh* m = Popups[i].get();
    if (m == nullptr) continue;
    if (p.age >= k_popup_seconds) {
      m->object().set_active(false);
      continue;
    }
    // Worked out from the starting point and the age, not added to the last position, so the frame
    // rate does not change the rise.
    m->object().transform().set_position(p.at + glm::vec3(0, k_popup_rise * p.age, 0));
    // At half its life the alpha is 2 * (1 - 0.5) = 1, at three quarters 0.5.
    glm::vec4 c = p.colour;
    // Full for the first half, then fading out.
    c.a = std::clamp(2.0f * (1.0f - p.age / k_popup_seconds), 0.0f, 1.0f);
    m->set_color(c);
  }
}

int Feedback::popups_showing() const {
  return static_cast<int>(std::count_if(popup_state_.begin(), popup_state_.end(),
                                        [](const Popup& p) { return p.age < k_popup_seconds; }));
}
