// What the audio system needs from a sound device: the null backend for headless runs and tests,
// SDL_mixer for the game.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

// A playing sound, as the backend knows it. 0 is no voice.
using VoiceId = std::uint64_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;
  // `volume` is the source's volume (0..1) before the master volume, which the backend applies.
  // Returns 0 when the sound could not start.
  virtual VoiceId play(const AudioClipPtr& clip, float volume, float pitch, bool loop) = 0;
  virtual void stop(VoiceId v) = 0;
  virtual void set_volume(VoiceId v, float volume) = 0;
  virtual bool playing(VoiceId v) const = 0;
  virtual void set_master_volume(float v) = 0;
  // Once per frame, with the world's unscaled time.
  virtual void update(double /*real_time*/) {}
};

}  // namespace engine
