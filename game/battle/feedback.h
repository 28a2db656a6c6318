// Feedback: what makes a player notice what just happened. A hull hit shakes the view, flashes the
// screen's edges red and sounds the alarm; points rise as "+N" where they were won; a ship going
// down throws a bigger burst; a new level, an escaping ship, a near miss and the HUD's buttons
// each have their sound. None of it touches the battle's rules: the shake moves only the picture
// (aiming keeps the steady view), and nothing here draws on the world's random numbers.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

namespace engine {
class AudioSource;
class TextMesh;
namespace ui {
class Sprite;
}
}  // namespace engine

class Feedback final : public engine::Behaviour {
 public:
  static constexpr float k_shake_seconds = 0.35f;
  static constexpr float k_shake_units = 0.5f;  // the largest offset, at the moment of the hit
  static constexpr float k_flash_seconds = 0.5f;
  static constexpr float k_popup_seconds = 1.2f;
  static constexpr float k_popup_rise = 6.0f;  // units per second
  static constexpr std::size_t k_popups = 12;
  static constexpr std::size_t k_bursts = 4;

  // The scene's feedback; every entry point below does nothing without one.
  static engine::Ref<Feedback> instance;

  static void HullHit();
  // Points won (or lost) at a place in the world: "+N" rises there.
  static void Points(int val, glm::vec3 at);
  static void ShipDown(glm::vec3 at);
  static void LevelUp();
  static void ShipEscaped();
  static void NearMiss(glm::vec3 at);
  static void Button();
  // A supply crate shot down and collected: one escape fewer.
  static void CrateCollected();

  void start() override;
  void update() override;
  void on_destroy() override;

  // --- set in the scene ---
  engine::Ref<engine::ui::Sprite> EdgeFlash;
  std::array<engine::Ref<engine::TextMesh>, k_popups> Popups{};
  std::array<engine::Ref<engine::Object>, k_bursts> Bursts{};
  engine::Ref<engine::AudioSource> asource;
  engine::AudioClipPtr Sfx_Alarm, Sfx_LevelUp, Sfx_Escaped, Sfx_Splash, Sfx_Button;

  // --- state, read by tests ---
  float shake_left = 0;
  float flash_left = 0;
  bool shaking() const { return shake_left > 0; }
  int popups_showing() const;

 private:
  struct Popup {
    float age = k_popup_seconds;
    glm::vec3 at{0};
    glm::vec4 colour{1};
  };
  void hull_hit();
  void points(int val, glm::vec3 at);
  void ship_down(glm::vec3 at);
  void play(const engine::AudioClipPtr& clip);
  void shake_step(float dt);
  float noise();

  std::array<Popup, k_popups> popup_state_{};
  std::size_t next_popup_ = 0;
  std::size_t next_burst_ = 0;
  std::uint32_t noise_ = 0x9e3779b9u;  // its own numbers: the shake never moves the battle's
  bool offset_set_ = false;
};
