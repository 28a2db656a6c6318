/*
 * Synthesizes six mono clips from sines and seeded noise. The public functions either pass numbers
 * to a shared recipe, a looped engine or a gun report, or sum their own sines, and all end in
 * clip(). Each holds its result in a function-local static, so the first call pays for the
 * synthesis, later ones return the same clip, and they may be called in any order.
 */
#include "content/air_sounds.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace content::air_sounds {

namespace {

constexpr int k_rate = 22050;
constexpr float k_pi = 3.14159265f;

using Samples = std::vector<float>;

engine::AudioClipPtr clip(const char* name, const Samples& s) {
  return engine::AudioClip::from_float(name, k_rate, 1, s);
}

// A radial engine: firing pulses at `rpm_hz` with a rough exhaust, a whole number of cycles long
// so that it loops without a click.
Samples engine_loop(float pulse_hz, float rough, unsigned seed) {
  const int cycles = static_cast<int>(pulse_hz * 1.0f);
  // At 38 Hz this gives 38 cycles in 22050 samples, one second; a rate below 1 Hz would give no
  // cycles and an empty clip.
  const int n = static_cast<int>(static_cast<float>(cycles) / pulse_hz * k_rate);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  Samples s(static_cast<std::size_t>(n));
  float low = 0;
  for (int i = 0; i < n; ++i) {
    // Phase is measured against n, not the sample rate, so the last cycle still closes at the loop
    // point when n was rounded down.
    float ph = static_cast<float>(i) / static_cast<float>(n) * static_cast<float>(cycles);
    float in_pulse = ph - std::floor(ph);
    low += 0.15f * (noise(rng) - low);
    float pulse = std::exp(-in_pulse * 7.0f);
    float hum = std::sin(2 * k_pi * ph) * 0.4f + std::sin(4 * k_pi * ph) * 0.2f;
    s[static_cast<std::size_t>(i)] = 0.32f * (pulse * (0.6f + rough * low * 3.0f) + hum) - 0.05f;
  }
  return s;
}

// A sharp report: a crack of bright noise over a short low thump.
Samples report(float seconds, float cutoff, float decay, float thump_hz, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  Samples s(static_cast<std::size_t>(seconds * k_rate));
  float low = 0;
  // One-pole low-pass coefficient: a 3200 Hz cutoff gives about 0.60, 700 Hz about 0.18, hence a
  // duller noise.
  float a = 1.0f - std::exp(-2.0f * k_pi * cutoff / k_rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / k_rate;
    low += a * (noise(rng) - low);
    // The 2.5 ms ramp starts the clip from silence, avoiding a click.
    float env = std::min(1.0f, t * 400.0f) * std::exp(-t * decay);
    // The pitch falls as thump_hz * (1 - t), so 140 Hz is 91 Hz after 0.35 s.
    float thump = std::sin(2 * k_pi * (thump_hz - thump_hz * 0.5f * t) * t) * std::exp(-t * decay * 0.7f);
    s[i] = 0.8f * env * (1.4f * low + 0.6f * thump);
  }
  return s;
}

}  // namespace

engine::AudioClipPtr fighter_engine() {
  static engine::AudioClipPtr c = clip("zero_engine", engine_loop(38.0f, 0.5f, 31));
  return c;
}

engine::AudioClipPtr transport_engine() {
  static engine::AudioClipPtr c = clip("p51_engine", engine_loop(27.0f, 0.3f, 32));
  return c;
}

engine::AudioClipPtr deck_gun() {
  static engine::AudioClipPtr c = clip("deck_gun", report(0.35f, 3200.0f, 18.0f, 140.0f, 33));
  return c;
}

engine::AudioClipPtr bullet_whip() {
  static engine::AudioClipPtr c = [] {
    // A thin falling whistle: the shot tearing away.
    Samples s(static_cast<std::size_t>(0.25f * k_rate));
    float ph = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = static_cast<float>(i) / k_rate;
      // Phase is accumulated because the pitch changes, 2400 Hz down to 1150 Hz; sin(2 pi f(t) t)
      // would fall twice as fast.
      ph += 2 * k_pi * (2400.0f - 5000.0f * t) / k_rate;
      s[i] = 0.12f * std::sin(ph) * std::min(1.0f, t * 200.0f) * std::exp(-t * 14.0f);
    }
    return clip("bullet_whip", s);
  }();
  return c;
}

engine::AudioClipPtr flak_burst() {
  static engine::AudioClipPtr c = clip("flak_burst", report(0.6f, 700.0f, 9.0f, 70.0f, 34));
  return c;
}

engine::AudioClipPtr convoy_heal() {
  static engine::AudioClipPtr c = [] {
    // Two rising bell notes.
    const float notes[] = {659.3f, 987.8f};
    int per = static_cast<int>(0.22f * k_rate);
    // Note 0 fills the first third and note 1 the other two, so this length and the inner loop's
    // bound must change together.
    Samples s(static_cast<std::size_t>(per * 3));
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < per * (k + 1); ++i) {
        float t = static_cast<float>(i) / k_rate;
        float v = (std::sin(2 * k_pi * notes[k] * t) + 0.3f * std::sin(4 * k_pi * notes[k] * t)) * 0.3f *
                  std::exp(-t * 5.0f) * std::min(1.0f, t * 200.0f);
        s[static_cast<std::size_t>(k * per + i)] += v;
      }
    return clip("convoy_heal", s);
  }();
  return c;
}

}  // namespace content::air_sounds
