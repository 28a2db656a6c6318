/*
 * Computes the battle's sound effects sample by sample as mono floats and wraps each buffer in an
 * audio clip. Explosions and the splash go through boom, ambient sounds through synth, while the
 * torpedo launch and the defeat tune run their own loops. Each public function keeps its clip in a
 * static local, so the first call pays for the synthesis and later calls return the same pointer.
 * Noise generators have fixed seeds, so rebuilding a clip repeats its noise.
 */
#include "content/battle_sounds.h"

#include <cmath>
#include <random>
#include <vector>

namespace content::sounds {

namespace {

constexpr int k_rate = 22050;
constexpr float k_pi = 3.14159265f;

// Filtered noise with a sharp attack and an exponential tail: the body of every explosion.
engine::AudioClipPtr boom(const char* name, float seconds, float cutoff, float decay, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  int n = static_cast<int>(seconds * k_rate);
  std::vector<float> s(static_cast<std::size_t>(n));
  float low = 0;
  // One-pole low-pass coefficient for a cutoff in hertz: 900 gives about 0.23, 350 about 0.10, so
  // a lower cutoff sounds duller.
  float a = 1.0f - std::exp(-2.0f * k_pi * cutoff / k_rate);
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / k_rate;
    low += a * (noise(rng) - low);
    // The attack reaches full level in 5 ms, which avoids a click at the start.
    float env = std::min(1.0f, t * 200.0f) * std::exp(-t * decay);
    // The phase is quadratic in t, so the pitch heard is 55 - 60t Hz. It reaches zero near 0.92 s,
    // when this decay has already cut the thump below half a percent.
    float thump = std::sin(2 * k_pi * (55.0f - 30.0f * t) * t) * std::exp(-t * 6.0f);
    s[static_cast<std::size_t>(i)] = 0.9f * env * (1.6f * low + 0.5f * thump);
  }
  return engine::AudioClip::from_float(name, k_rate, 1, s);
}

}  // namespace

engine::AudioClipPtr explosion_near() {
  static engine::AudioClipPtr c = boom("explosion_near", 1.6f, 900.0f, 3.0f, 11);
  return c;
}

engine::AudioClipPtr explosion_far() {
  static engine::AudioClipPtr c = boom("explosion_far", 1.8f, 350.0f, 2.5f, 12);
  return c;
}

engine::AudioClipPtr splash() {
  static engine::AudioClipPtr c = boom("splash", 0.7f, 2500.0f, 7.0f, 13);
  return c;
}

engine::AudioClipPtr torpedo_launch() {
  static engine::AudioClipPtr c = [] {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    int n = static_cast<int>(0.8f * k_rate);
    std::vector<float> s(static_cast<std::size_t>(n));
    float low = 0;
    for (int i = 0; i < n; ++i) {
      float t = static_cast<float>(i) / k_rate;
      low += 0.08f * (noise(rng) - low);  // the rush of compressed air
      float env = std::min(1.0f, t * 30.0f) * std::exp(-t * 4.0f);
      s[static_cast<std::size_t>(i)] = env * (2.0f * low + 0.25f * std::sin(2 * k_pi * (180.0f - 90.0f * t) * t));
    }
    return engine::AudioClip::from_float("torpedo_launch", k_rate, 1, s);
  }();
  return c;
}

engine::AudioClipPtr game_over() {
  static engine::AudioClipPtr c = [] {
    // Three falling notes on a square-ish wave.
    const float notes[] = {392.0f, 311.1f, 196.0f};
    // Truncates to 9922 samples per note; the buffer is sized from this count, so the writes below
    // exactly fill it.
    int per = static_cast<int>(0.45f * k_rate);
    std::vector<float> s(static_cast<std::size_t>(per * 3));
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < per; ++i) {
        // Time restarts with each note, giving it its own attack and decay.
        float t = static_cast<float>(i) / k_rate;
        float ph = std::sin(2 * k_pi * notes[k] * t);
        float v = std::tanh(3.0f * ph) * 0.35f * std::exp(-t * 2.5f) * std::min(1.0f, t * 80.0f);
        s[static_cast<std::size_t>(k * per + i)] = v;
      }
    }
    return engine::AudioClip::from_float("gameover", k_rate, 1, s);
  }();
  return c;
}

namespace {
// A plain function pointer accepts only lambdas without captures. fn is called once per sample in
// time order, which stateful filters rely on.
engine::AudioClipPtr synth(const char* name, float seconds, float (*fn)(float t, float noise)) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  std::vector<float> s(static_cast<std::size_t>(seconds * k_rate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = fn(static_cast<float>(i) / k_rate, noise(rng));
  return engine::AudioClip::from_float(name, k_rate, 1, s);
}
}  // namespace

engine::AudioClipPtr gulls() {
  // Three falling cries, each a squeal that slides down with a rasp in it.
  static engine::AudioClipPtr c = synth("gulls", 1.4f, [](float t, float n) {
    float cry = std::fmod(t, 0.42f);
    // Because f also changes with cry, the pitch heard falls twice as fast, from 1900 to about 100
    // Hz.
    float f = 1900.0f - 900.0f * cry / 0.42f;
    float env = std::min(1.0f, cry * 60) * std::exp(-cry * 7);
    return 0.25f * env * (std::sin(2 * k_pi * f * cry) + 0.3f * n);
  });
  return c;
}

engine::AudioClipPtr distant_horn() {
  // Two low notes together, slow to swell and slow to die, muffled by the distance.
  static engine::AudioClipPtr c = synth("distant_horn", 2.4f, [](float t, float) {
    // Swells over 0.4 s and fades over the last 0.67 s; 2.4 must match the length passed to synth.
    float env = std::min(1.0f, t * 2.5f) * std::min(1.0f, (2.4f - t) * 1.5f);
    return 0.22f * env * (std::sin(2 * k_pi * 110 * t) + 0.6f * std::sin(2 * k_pi * 138.6f * t));
  });
  return c;
}

engine::AudioClipPtr sea_wash() {
  // A wave running up and falling back: soft noise that swells and ebbs.
  static engine::AudioClipPtr c = synth("sea_wash", 1.8f, [](float t, float n) {
    // Static so that the filter's memory survives from one sample to the next.
    static float low = 0;
    low += 0.02f * (n - low);
    // Half a sine over the clip's 1.8 s, silent at both ends.
    return 0.9f * low * std::sin(k_pi * t / 1.8f);
  });
  return c;
}

}  // namespace content::sounds
