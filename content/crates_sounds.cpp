#include "content/crates_sounds.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace content::crates_sounds {

namespace {

constexpr int k_rate = 22050;
constexpr float k_pi = 3.14159265f;

std::vector<float> samples(float seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * k_rate)); }

}  // namespace

engine::AudioClipPtr crate_break() {
  static engine::AudioClipPtr c = [] {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> s = samples(1.3f);
    // Three cracks of splitting wood: bright noise, each a little later and softer.
    const float cracks[] = {0.0f, 0.045f, 0.11f};
    float band = 0, low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = static_cast<float>(i) / k_rate;
      float n = noise(rng);
      low += 0.35f * (n - low);
      band = n - low;  // the top of the noise: a dry snap
      float crack = 0;
      for (int k = 0; k < 3; ++k) {
        float u = t - cracks[k];
        if (u >= 0) crack += (1.0f - 0.25f * static_cast<float>(k)) * std::exp(-u * 55.0f);
      }
      float knock = std::sin(2 * k_pi * 210.0f * t) * std::exp(-t * 30.0f);
      s[i] = 0.55f * crack * band + 0.3f * knock;
    }
    // Then the repair chime: a rising major triad, each note ringing on under the next.
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int k = 0; k < 4; ++k) {
      float start = 0.16f + 0.09f * static_cast<float>(k);
      for (std::size_t i = static_cast<std::size_t>(start * k_rate); i < s.size(); ++i) {
        float u = static_cast<float>(i) / k_rate - start;
        float env = std::min(1.0f, u * 300.0f) * std::exp(-u * 4.5f);
        float tone = std::sin(2 * k_pi * notes[k] * u) + 0.3f * std::sin(2 * k_pi * 2 * notes[k] * u);
        s[i] += 0.16f * env * tone;
      }
    }
    return engine::AudioClip::from_float("crate_break", k_rate, 1, s);
  }();
  return c;
}

engine::AudioClipPtr mine_splash() {
  static engine::AudioClipPtr c = [] {
    std::mt19937 rng(32);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> s = samples(1.1f);
    float low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = static_cast<float>(i) / k_rate;
      low += 0.12f * (noise(rng) - low);
      // The plunge: a falling thump as the water closes over the mine...
      float thump = std::sin(2 * k_pi * (140.0f - 70.0f * t) * t) * std::exp(-t * 9.0f);
      // ...and the spray it throws up, rising and falling away.
      float spray = std::min(1.0f, t * 40.0f) * std::exp(-t * 4.0f);
      s[i] = 0.55f * thump + 1.4f * spray * low;
    }
    return engine::AudioClip::from_float("mine_splash", k_rate, 1, s);
  }();
  return c;
}

}  // namespace content::crates_sounds
