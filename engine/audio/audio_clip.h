// A sound clip: 16-bit PCM samples, interleaved when there is more than one channel. Content
// synthesizes clips in code and registers them with the audio system by name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  std::string name;
  int sample_rate = 44100;
  int channels = 1;
  std::vector<std::int16_t> samples;

  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  // Length in seconds at pitch 1.
  float length() const {
    return sample_rate > 0 ? static_cast<float>(frames()) / static_cast<float>(sample_rate) : 0.0f;
  }

  // Samples in -1..1 (clipped), interleaved by channel.
  static std::shared_ptr<AudioClip> from_float(std::string name, int sample_rate, int channels,
                                               std::span<const float> samples);
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// The clip's samples played at `pitch` (2 = an octave up and half as long), by linear
// interpolation. A pitch of 0 or less, or a clip without samples, gives an empty result.
std::vector<std::int16_t> resample(const AudioClip& clip, float pitch);

}  // namespace engine
