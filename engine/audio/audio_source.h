// A sound source on an object: one clip that it plays, loops and stops, plus one-shots layered on
// top. It falls silent when its object is deactivated or destroyed.
#pragma once

#include <array>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"

namespace engine {

class AudioSystem;

struct AudioSourceDesc {
  AudioClipPtr clip;
  bool loop = false;
  float volume = 1;
  float pitch = 1;
  bool play_on_enable = false;  // starts its clip each time its object becomes active
  AudioGroup group = AudioGroup::Effects;
};

class AudioSource final : public Component {
 public:
  AudioSource() = default;
  explicit AudioSource(const AudioSourceDesc& d)
      : clip_(d.clip), loop_(d.loop), volume_(d.volume), pitch_(d.pitch), play_on_enable_(d.play_on_enable),
        group_(d.group) {}

  const AudioClipPtr& clip() const { return clip_; }
  void set_clip(AudioClipPtr c) { clip_ = std::move(c); }
  bool loop() const { return loop_; }
  void set_loop(bool l) { loop_ = l; }
  float volume() const { return volume_; }
  // Applies at once to what is playing.
  void set_volume(float v);
  float pitch() const { return pitch_; }
  // Applies from the next play: a change of pitch resamples the clip.
  void set_pitch(float p) { pitch_ = p; }
  bool play_on_enable() const { return play_on_enable_; }
  void set_play_on_enable(bool p) { play_on_enable_ = p; }
  AudioGroup group() const { return group_; }
  // Applies from the next play.
  void set_group(AudioGroup g) { group_ = g; }

  // Starts the clip from the beginning, replacing what the source itself was playing.
  void play();
  // Plays a clip once over whatever is playing, at the source's volume times `volume_scale`.
  void play_one_shot(const AudioClipPtr& clip, float volume_scale = 1.0f);
  // Stops the clip and every one-shot of this source.
  void stop();
  // True while the clip started by play() sounds (one-shots do not count).
  bool is_playing() const;

 protected:
  void on_attach() override;
  void on_enable() override;
  void on_disable() override;
  void on_detach() override;
  bool keep_initial() override;
  void restore_initial() override;

 private:
  AudioSystem* sys() const { return system_; }
  AudioClipPtr clip_;
  bool loop_ = false;
  float volume_ = 1;
  float pitch_ = 1;
  bool play_on_enable_ = false;
  AudioGroup group_ = AudioGroup::Effects;
  AudioSystem* system_ = nullptr;
  VoiceId voice_ = 0;
  struct Shot {
    VoiceId id = 0;
    float scale = 1;
  };
  std::array<Shot, 8> shots_{};
  std::size_t next_shot_ = 0;
  AudioSourceDesc initial_;
};

}  // namespace engine
