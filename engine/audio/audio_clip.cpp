/*
 * Converts between float samples and 16-bit PCM, and re-times PCM for a change of pitch. Both
 * functions build new sample data and leave their input untouched.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::from_float(std::string name, int sample_rate, int channels,
                                                 std::span<const float> samples) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->sample_rate = sample_rate;
  c->channels = channels < 1 ? 1 : channels;
  c->samples.resize(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    float s = std::clamp(samples[i], -1.0f, 1.0f);
    // Scaling by 32767 keeps the range symmetric: 1.0 gives 32767 and -1.0 gives -32767, so -32768
    // never occurs.
    c->samples[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
  }
  return c;
}

std::vector<std::int16_t> resample(const AudioClip& clip, float pitch) {
  std::vector<std::int16_t> out;
  std::size_t frames = clip.frames();
  // Written as a negation so that a NaN pitch is refused too.
  if (!(pitch > 0) || frames == 0) return out;
  if (std::abs(pitch - 1.0f) < 1e-4f) return clip.samples;
  auto ch = static_cast<std::size_t>(clip.channels);
  // The last output frame must not read past the last source frame: 5 frames at pitch 2 give
  // floor(4 / 2) + 1 = 3, read at 0, 2 and 4.
  auto out_frames = static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / pitch)) + 1;
  out.resize(out_frames * ch);
  for (std::size_t f = 0; f < out_frames; ++f) {
    double src = static_cast<double>(f) * pitch;
    auto i0 = static_cast<std::size_t>(src);
    // The last source frame has no successor, so it blends with itself.
    std::size_t i1 = std::min(i0 + 1, frames - 1);
    double t = src - static_cast<double>(i0);
    for (std::size_t c = 0; c < ch; ++c) {
      double a = clip.samples[i0 * ch + c], b = clip.samples[i1 * ch + c];
      out[f * ch + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * t));
    }
  }
  return out;
}

}  // namespace engine
