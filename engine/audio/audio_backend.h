// What the audio system needs from a sound device: the null backend for headless runs and tests,
// SDL_mixer for the game.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

// A playing sound, as the backend knows it. 0 is no voice.
using VoiceId = std::uint64_t;

// The mix a sound belongs to: each group has its own volume under the master volume, so that a
// player can turn the music down and keep the effects, or the other way round.
enum class AudioGroup : int { Effects = 0, Music = 1 };
inline constexpr int k_audio_groups = 2;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;
  // `volume` is the source's volume (0..1) before the group's and the master volume, which the
  // backend applies. Returns 0 when the sound could not start.
  virtual VoiceId play(const AudioClipPtr& clip, float volume, float pitch, bool loop, AudioGroup group) = 0;
  // Makes a clip ready to play at its own pitch, when it is registered (a scene's load), so that
  // its first play neither converts it nor allocates, and a long run's memory grows with the
  // scenes it has shown rather than with the first time a rare sound plays. A backend that plays
  // clips as they come needs nothing.
  virtual void prepare(const AudioClipPtr& /*clip*/) {}
  virtual void stop(VoiceId v) = 0;
  virtual void set_volume(VoiceId v, float volume) = 0;
  virtual bool playing(VoiceId v) const = 0;
  virtual void set_master_volume(float v) = 0;
  // Applies at once to the group's sounds that are playing, and to those started later.
  virtual void set_group_volume(AudioGroup g, float v) = 0;
  // What the device makes of a voice: its volume under its group's and the master volume; 0 for a
  // voice that is not playing.
  virtual float level(VoiceId v) const = 0;
  // Once per frame, with the world's unscaled time.
  virtual void update(double /*real_time*/) {}
};

}  // namespace engine
