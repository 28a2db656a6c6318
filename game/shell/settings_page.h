// The settings page, reached from the menu: the music and effects volumes (each under the menu's
// master volume knob), full screen, and the low-quality switch for slow machines. Every value is
// a plain setting, applied the moment it changes and again at the start of each run.
#pragma once

#include <array>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

namespace engine {
class AudioSource;
class World;
namespace ui {
class Label;
class ProgressBar;
class Sprite;
}  // namespace ui
}  // namespace engine

namespace shell::settings {

// Plain settings keys and their defaults. Volumes are whole percent.
inline constexpr const char* k_music_volume = "MusicVolume";
inline constexpr const char* k_effects_volume = "EffectsVolume";
inline constexpr const char* k_fullscreen = "Fullscreen";
inline constexpr const char* k_low_quality = "LowQuality";
inline constexpr int k_default_music = 70;
inline constexpr int k_default_effects = 100;

// The stored values, read with their defaults and kept in range (the file can be edited by hand).
struct Stored {
  int music = k_default_music;
  int effects = k_default_effects;
  bool fullscreen = false;
  bool low_quality = false;
};
Stored read(engine::World& world);
// Puts the stored volumes on the audio groups and the stored full-screen wish on the screen.
void apply(engine::World& world);

}  // namespace shell::settings

class SettingsPage final : public engine::Behaviour {
 public:
  static constexpr int k_volume_step = 10;

  SettingsPage();
  void start() override;
  void on_destroy() override;

  void OnMusicDown() { ChangeVolume(music, -k_volume_step); }
  void OnMusicUp() { ChangeVolume(music, k_volume_step); }
  void OnEffectsDown() { ChangeVolume(effects, -k_volume_step); }
  void OnEffectsUp() { ChangeVolume(effects, k_volume_step); }
  void OnFullscreenPressed();
  void OnLowQualityPressed();
  void OnMenuPressed();

  int music = shell::settings::k_default_music;
  int effects = shell::settings::k_default_effects;
  bool fullscreen = false;
  bool low_quality = false;

  // --- set in the scene ---
  engine::Ref<engine::ui::ProgressBar> MusicBar, EffectsBar;
  engine::Ref<engine::ui::Label> MusicCount, EffectsCount;
  engine::Ref<engine::ui::Sprite> FullscreenSwitch, LowQualitySwitch;
  engine::Ref<engine::AudioSource> asource;
  engine::AudioClipPtr Click;

 private:
  void ChangeVolume(int& which, int by);
  void Store();
  void Show();
};
