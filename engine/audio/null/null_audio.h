// The silent backend of headless runs and tests. It keeps time like a device would: a one-shot
// plays for its clip's length divided by its pitch, in the world's unscaled time; a loop plays
// until stopped.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
 public:
  std::string name() const override { return "null"; }
  VoiceId play(const AudioClipPtr& clip, float volume, float pitch, bool loop, AudioGroup group) override;
  void stop(VoiceId v) override;
  void set_volume(VoiceId v, float volume) override;
  bool playing(VoiceId v) const override;
  void set_master_volume(float v) override { master_ = v; }
  void set_group_volume(AudioGroup g, float v) override { groups_[static_cast<std::size_t>(g)] = v; }
  float level(VoiceId v) const override;
  void update(double real_time) override;

  float master_volume() const { return master_; }
  std::size_t voice_count() const { return voices_.size(); }

 private:
  struct Voice {
    VoiceId id;
    double end;  // real time; loops never end
    float volume;
    bool loop;
    AudioGroup group;
  };
  std::vector<Voice> voices_ = reserved_voices();
  static std::vector<Voice> reserved_voices() {
    std::vector<Voice> v;
    v.reserve(256);  // the sounds of a busy battle at once
    return v;
  }
  VoiceId next_ = 1;
  double now_ = 0;
  float master_ = 1;
  std::array<float, k_audio_groups> groups_{1, 1};
};

std::unique_ptr<AudioBackend> make_null_audio();

}  // namespace engine
