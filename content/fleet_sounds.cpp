/*
 * Builds the fleet's sound clips from formulas, one sample at a time. A generator takes a zeroed
 * buffer from silence(), adds tones or filtered noise under a volume envelope, and clip() wraps
 * the result. The public functions hold their clip in a function-local static, so the first call
 * pays for the synthesis and later calls return the same pointer. Noise generators start from
 * fixed seeds, so the samples don't depend on call order.
 */
#include "content/fleet_sounds.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace content::fleet_sounds {

namespace {

constexpr int k_rate = 22050;
constexpr float k_pi = 3.14159265f;

using Samples = std::vector<float>;

// The sample count is truncated to a whole number: 0.5 s gives 11025.
Samples silence(float seconds) { return Samples(static_cast<std::size_t>(seconds * k_rate), 0.0f); }

engine::AudioClipPtr clip(const char* name, const Samples& s) {
  return engine::AudioClip::from_float(name, k_rate, 1, s);
}

// A ship's horn: two detuned low reeds with a slow swell and release.
Samples horn(float pitch, float seconds) {
  Samples s = silence(seconds);
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / k_rate;
    // Full volume comes after 1/6 s and the release takes the last 1/4 s, so neither end clicks.
    float env = std::min(1.0f, t * 6.0f) * std::min(1.0f, (seconds - t) * 4.0f);
    // tanh flattens the sine towards a square wave, which adds the reedy overtones.
    float a = std::tanh(2.5f * std::sin(2 * k_pi * pitch * t));
    // For 98 Hz this is about 147.4 Hz, just off a pure fifth at 147, so the two voices drift in
    // phase.
    float b = std::tanh(2.5f * std::sin(2 * k_pi * pitch * 1.504f * t));
    s[i] = 0.3f * env * (a + 0.6f * b);
  }
  return s;
}

// A falling whistle from `from` to `to` Hz over the clip.
Samples whistle(float from, float to, float seconds) {
  Samples s = silence(seconds);
  float ph = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / k_rate;
    float f = from + (to - from) * (t / seconds);
    // Phase is summed step by step because the frequency changes. Using sin(2 * pi * f * t) would
    // double the sweep: 1500 to 700 Hz would pass through zero before the end.
    ph += 2 * k_pi * f / k_rate;
    float env = std::min(1.0f, t * 10.0f) * std::min(1.0f, (seconds - t) * 8.0f);
    s[i] = 0.22f * env * std::sin(ph);
  }
  return s;
}

// A gun's report: a short crack of bright noise over a low thump.
Samples gun(float cutoff, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  Samples s = silence(0.6f);
  float low = 0;
  // One-pole low-pass coefficient: a 600 Hz cutoff gives about 0.16, 2600 Hz about 0.52, and a
  // larger value lets more bright noise through.
  float a = 1.0f - std::exp(-2.0f * k_pi * cutoff / k_rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / k_rate;
    low += a * (noise(rng) - low);
    // The phase is quadratic in t, so the pitch heard is 90 - 120t, falling from 90 to 18 Hz over
    // 0.6 s.
    float thump = std::sin(2 * k_pi * (90.0f - 60.0f * t) * t) * std::exp(-t * 12.0f);
    s[i] = 0.9f * std::exp(-t * 14.0f) * (1.8f * low + 0.6f * thump);
  }
  return s;
}

}  // namespace

engine::AudioClipPtr ship_horn() {
  static engine::AudioClipPtr c = clip("ship_horn", horn(98.0f, 1.6f));
  return c;
}

engine::AudioClipPtr cargo_horn() {
  static engine::AudioClipPtr c = clip("cargo_horn", horn(73.4f, 2.2f));
  return c;
}

engine::AudioClipPtr ship_sinking() {
  // Groaning steel over a bubbling rush of water.
  static engine::AudioClipPtr c = [] {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    Samples s = silence(3.0f);
    float low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = static_cast<float>(i) / k_rate;
      low += 0.03f * (noise(rng) - low);
      float groan = std::sin(2 * k_pi * (70.0f + 12.0f * std::sin(2 * k_pi * 0.7f * t)) * t);
      // Cutting off the negative half of the 9 Hz sine leaves nine separate bursts a second.
      float bubbles = std::sin(2 * k_pi * 420.0f * t) * std::max(0.0f, std::sin(2 * k_pi * 9.0f * t)) * 0.2f;
      float env = std::min(1.0f, t * 3.0f) * std::exp(-t * 0.6f);
      s[i] = env * (2.5f * low + 0.35f * groan + bubbles);
    }
    return clip("ship_sinking", s);
  }();
  return c;
}

engine::AudioClipPtr depth_launch() {
  // The low cutoff makes this duller than the two guns, which share the recipe.
  static engine::AudioClipPtr c = clip("depth_launch", gun(600.0f, 41));
  return c;
}

engine::AudioClipPtr whistle1() {
  static engine::AudioClipPtr c = clip("whistle1", whistle(1500.0f, 700.0f, 1.4f));
  return c;
}

engine::AudioClipPtr whistle2() {
  static engine::AudioClipPtr c = clip("whistle2", whistle(1200.0f, 500.0f, 1.8f));
  return c;
}

engine::AudioClipPtr gun_fire1() {
  static engine::AudioClipPtr c = clip("gun_fire1", gun(1800.0f, 42));
  return c;
}

engine::AudioClipPtr gun_fire2() {
  static engine::AudioClipPtr c = clip("gun_fire2", gun(2600.0f, 43));
  return c;
}

engine::AudioClipPtr missile_motor() {
  static engine::AudioClipPtr c = [] {
    std::mt19937 rng(44);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    Samples s = silence(1.2f);
    float low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = static_cast<float>(i) / k_rate;
      low += 0.2f * (noise(rng) - low);
      s[i] = 0.8f * std::min(1.0f, t * 40.0f) * std::exp(-t * 1.5f) * low * 2.0f;
    }
    return clip("missile_motor", s);
  }();
  return c;
}

engine::AudioClipPtr sonar_ping() {
  static engine::AudioClipPtr c = [] {
    Samples s = silence(0.5f);
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = static_cast<float>(i) / k_rate;
      // The attack lasts about 3 ms, and the decay is down to about 1% at 0.5 s, so no release is
      // needed.
      s[i] = 0.35f * std::min(1.0f, t * 300.0f) * std::exp(-t * 9.0f) * std::sin(2 * k_pi * 1320.0f * t);
    }
    return clip("sonar_ping", s);
  }();
  return c;
}

}  // namespace content::fleet_sounds
