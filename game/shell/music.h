// Music: the scene's looping track on a source in the music group. It starts with the scene and
// fades on request, in real time, so that it also fades while the game is paused.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

namespace engine {
class AudioSource;
}

class Music final : public engine::Behaviour {
 public:
  static constexpr float k_paused_level = 0.25f;  // how much of the music is left while paused
  static constexpr float k_fade_seconds = 0.6f;
  static constexpr float k_game_over_seconds = 2.5f;

  // The scene's music; the entry points below do nothing without one.
  static engine::Ref<Music> instance;
  // Towards `level` (of the track's full volume) over `seconds` of real time.
  static void FadeTo(float level, float seconds);
  static void Paused(bool paused) { FadeTo(paused ? k_paused_level : 1.0f, k_fade_seconds); }
  static void GameOver() { FadeTo(0.0f, k_game_over_seconds); }

  void start() override;
  void update() override;
  void on_destroy() override;

  engine::Ref<engine::AudioSource> asource;
  engine::AudioClipPtr Track;
  float volume = 0.7f;  // the track's full volume

  float level = 1;  // now, 0..1 of `volume`
  float target = 1;

 private:
  float rate_ = 0;  // level per second
};
