// The small behaviours that dress the scenes and decide nothing of play: the sky backdrop fitted
// to the camera, the moving sea, the particle scaler, the spinner, the debris and the near-or-far
// bang of an explosion, two sound players, the camera that remembers where it began, and the
// low-quality switch. Their random draws come from a stream of their own, so dressing a scene
// never changes how a seeded battle plays.
#pragma once

#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "game/shell/settings_page.h"

namespace engine {
class AudioSource;
class Light;
class ParticleSystem;
class World;
}  // namespace engine

namespace air {
// The dressing's own random numbers, apart from the world's.
engine::Random& dressing_random();
// The plain setting (0 or 1) and the command-line switch for slow machines.
inline constexpr const char* k_low_quality_key = shell::settings::k_low_quality;  // the settings page's switch
// True when the setting is 1 or the run was started with --low-quality.
bool low_quality(engine::World& w);
void set_low_quality_for_run(bool on);
// The renderer's cheapest shading: at most one diffuse light and no fog.
void simple_diffuse(engine::Material& m);
}  // namespace air

// Builds the sky backdrop as a child "Background": a quad over the screen from 200 px above the
// bottom edge to the top, 350 units in front of the main camera.
class Background final : public engine::Behaviour {
 public:
  static constexpr float k_distance = 350;
  static constexpr float k_bottom_px = 200;
  void start() override { CreateBackground(); }
  void CreateBackground();

  engine::MaterialPtr BackgroundMaterial;
  engine::Ref<engine::Object> built;
};

// The open sea: turns slowly about its vertical axis and slides its texture.
class water final : public engine::Behaviour {
 public:
  void fixed_update() override;
  float offset = 1;
};

// A sea layer that slides its texture and rises and falls 0.7 units about where it began.
class waterU final : public engine::Behaviour {
 public:
  void start() override;
  void fixed_update() override;
  float offset = 0, y = 0;
  glm::vec3 pos{0}, newpos{0};
};

// Scales a set of particle emitters by one figure, from what they were on its first run.
class Scale final : public engine::Behaviour {
 public:
  void UpdateScale();

  std::vector<engine::Ref<engine::ParticleSystem>> particleEmitters;
  float scale = 1;
  std::vector<float> minsize, maxsize;
  std::vector<glm::vec3> worldvelocity, localvelocity, rndvelocity, scaleBackUp;
  bool firstUpdate = true;
};

// Turns its object on the real clock, so it keeps turning while the game is paused.
class SpinObject final : public engine::Behaviour {
 public:
  void update() override;
  glm::vec3 SpinSpeed{0};  // degrees per second about its own axes
  double _timeAtLastFrame = 0, _timeAtCurrentFrame = 0;
  float deltaTime = 0;
};

// Throws `count` pieces of debris out from the explosion when it starts.
class DetonatorSpray final : public engine::Behaviour {
 public:
  void start() override;
  void Reset() { velocity = {15, 15, 15}; }

  std::string sprayObject;  // template
  int count = 10;
  float startingRadius = 0, minScale = 1, maxScale = 1;
  glm::vec3 velocity{15, 15, 15};
  float size = 1, upwardsBias = 0, duration = 1;
  glm::vec3 _explosionPosition{0};
  float _tmpScale = 0;
};

// The bang of an explosion: a near clip close to the camera, a far one beyond.
class DetonatorSound final : public engine::Behaviour {
 public:
  DetonatorSound();
  void start() override;
  void Explode();
  // The clip index for a draw r in [0, 1] from a list of `n` (n > 0).
  static int pick(float r, int n);

  bool PlayOnStat = false;
  std::vector<engine::AudioClipPtr> nearSounds, farSounds;
  float distanceThreshold = 50;
  engine::Ref<engine::AudioSource> _soundComponent;
};

// Plays its clips one after another from the start of the scene: the title sequence.
class Sound final : public engine::Behaviour {
 public:
  void update() override;
  std::vector<engine::AudioClipPtr> AllSounds;
  int idx = 0;
};

// An ambient call (gulls, a horn, the sea): first after 0.1 to 3 s, then every 2 s while active.
class PlaySound final : public engine::Behaviour {
 public:
  void on_enable() override;
  void Play();
  engine::AudioClipPtr SFX_ToPlay;
  int plays = 0;
};

// The battle camera: remembers where it started.
class MyCamera final : public engine::Behaviour {
 public:
  void start() override;
  glm::vec3 initial_position{0};
};

// The low-quality switch: lights the scene with its main light and gives the listed materials the
// cheapest diffuse shading; and while it is in the scene, frames that run late are drawn at a
// lower resolution (the HUD stays sharp).
class AOptimise final : public engine::Behaviour {
 public:
  void start() override;
  void on_destroy() override;
  engine::Ref<engine::Light> Mainlight;
  std::vector<engine::MaterialPtr> diffuse;
};
