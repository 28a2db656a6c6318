/*
 * Builds short mono clips sample by sample in float buffers and hands them to the audio engine.
 * Each public function makes its clip on the first call and keeps it in a function-local static,
 * so later calls return the same pointer without synthesising again. Pitch comes from a running
 * phase counted in cycles, which the square wave turns into plus or minus one.
 */
#include "content/retro_sounds.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace content::retro_sounds {

namespace {

constexpr int k_rate = 22050;

// Only the fraction of the phase counts, so callers may let it grow: 2.75 gives 0.75, hence -1.
float square(float phase) { return phase - std::floor(phase) < 0.5f ? 1.0f : -1.0f; }

// A square wave whose frequency slides from f0 to f1, with a linear fade.
engine::AudioClipPtr sweep(const char* name, float seconds, float f0, float f1, float volume) {
  int n = static_cast<int>(seconds * k_rate);
  std::vector<float> s(static_cast<std::size_t>(n));
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    // Summing per-sample steps makes the pitch follow the slide; multiplying the current frequency
    // by elapsed time would end a 300 to 1200 slide at 2100.
    phase += (f0 + (f1 - f0) * t) / k_rate;
    s[static_cast<std::size_t>(i)] = volume * square(phase) * (1.0f - t);
  }
  return engine::AudioClip::from_float(name, k_rate, 1, s);
}

// Noise held for `hold` samples at a time (the chip's coarse noise), under a falling square tone.
engine::AudioClipPtr crunch(const char* name, float seconds, int hold, float tone0, float tone1, float volume,
                            std::uint32_t seed) {
  int n = static_cast<int>(seconds * k_rate);
  std::vector<float> s(static_cast<std::size_t>(n));
  // A register of zero would stay zero and give constant noise, so one bit is forced on.
  std::uint32_t lfsr = seed | 1u;
  float noise = 0, phase = 0;
  for (int i = 0; i < n; ++i) {
    // hold must not be zero. At 6 the noise can change 3675 times a second, at 14 only 1575.
    if (i % hold == 0) {
      // A 16-bit linear-feedback shift register, as the old chips had.
      std::uint32_t bit = ((lfsr >> 0) ^ (lfsr >> 2) ^ (lfsr >> 3) ^ (lfsr >> 5)) & 1u;
      lfsr = (lfsr >> 1) | (bit << 15);
      noise = (lfsr & 1u) != 0 ? 1.0f : -1.0f;
    }
    float t = static_cast<float>(i) / static_cast<float>(n);
    phase += (tone0 + (tone1 - tone0) * t) / k_rate;
    float env = (1.0f - t) * (1.0f - t);
    // The weights add up to 1, so the peak stays within volume.
    s[static_cast<std::size_t>(i)] = volume * env * (0.7f * noise + 0.3f * square(phase));
  }
  return engine::AudioClip::from_float(name, k_rate, 1, s);
}

}  // namespace

engine::AudioClipPtr torpedo_launch() {
  static engine::AudioClipPtr c = sweep("retro_torpedo", 0.18f, 300.0f, 1200.0f, 0.25f);
  return c;
}

engine::AudioClipPtr charge_release() {
  static engine::AudioClipPtr c = sweep("retro_charge", 0.09f, 900.0f, 400.0f, 0.15f);
  return c;
}

engine::AudioClipPtr mine_explosion() {
  static engine::AudioClipPtr c = crunch("retro_mine_explosion", 0.35f, 6, 500.0f, 120.0f, 0.35f, 0xACE1u);
  return c;
}

engine::AudioClipPtr sub_hit() {
  static engine::AudioClipPtr c = crunch("retro_sub_hit", 0.6f, 14, 220.0f, 55.0f, 0.45f, 0xBEEFu);
  return c;
}

engine::AudioClipPtr ship_hit() {
  static engine::AudioClipPtr c = crunch("retro_ship_hit", 0.5f, 9, 330.0f, 80.0f, 0.4f, 0x1D2Bu);
  return c;
}

engine::AudioClipPtr game_over() {
  static engine::AudioClipPtr c = [] {
    const float notes[] = {523.3f, 392.0f, 311.1f, 196.0f};
    int per = static_cast<int>(0.32f * k_rate);
    std::vector<float> s(static_cast<std::size_t>(per * 4));
    // Carried across the notes, so the wave does not restart at each change.
    float phase = 0;
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < per; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(per);
        phase += notes[k] / k_rate;
        // Each note fades from 0.3 to about 0.12, and the jump back marks the next.
        s[static_cast<std::size_t>(k * per + i)] = 0.3f * square(phase) * (1.0f - 0.6f * t);
      }
    return engine::AudioClip::from_float("retro_game_over", k_rate, 1, s);
  }();
  return c;
}

}  // namespace content::retro_sounds
