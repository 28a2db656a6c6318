#include "content/scores_sounds.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/audio_system.h"
#include "game/scores/names.h"

namespace content::scores_sounds {

namespace {

constexpr int k_rate = 22050;
constexpr float k_two_pi = 6.28318531f;

// A fixed noise source, so every run makes the same clips.
struct Noise {
  std::uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2 - 1;
  }
};

engine::AudioClipPtr make(const char* name, float seconds, const std::function<float(float t)>& fn) {
  std::vector<float> s(static_cast<std::size_t>(seconds * k_rate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = fn(static_cast<float>(i) / k_rate);
  return engine::AudioClip::from_float(name, k_rate, 1, s);
}

// A frequency sweep's phase in cycles: from f0 to f1 over `len` seconds, then held.
float sweep(float t, float f0, float f1, float len) {
  if (t < len) return f0 * t + 0.5f * (f1 - f0) / len * t * t;
  return f0 * len + 0.5f * (f1 - f0) * len + f1 * (t - len);
}

// The keyboard's servo: a motor hum gliding between two pitches under a hiss that swells and fades.
std::function<float(float)> servo(float f0, float f1, std::uint32_t seed) {
  return [f0, f1, noise = Noise{seed}](float t) mutable {
    const float len = 0.55f;
    float env = std::sin(std::min(t / len, 1.0f) * 3.14159265f);
    float phase = sweep(t, f0, f1, len);
    float hum = 0.5f * std::sin(k_two_pi * phase) + 0.25f * std::sin(2 * k_two_pi * phase + 0.7f);
    float hiss = 0.18f * noise.next();
    // A latch that clicks home at the end.
    float latch_t = t - len;
    float latch = latch_t < 0 ? 0 : std::exp(-latch_t * 90) * (0.7f * noise.next() + 0.4f * std::sin(k_two_pi * 1900 * latch_t));
    return 0.55f * (env * (hum + hiss) + latch);
  };
}

}  // namespace

void add(engine::World& world) {
  using namespace scores::names;
  engine::AudioSystem* audio = engine::audio(world);
  if (audio == nullptr) return;
  if (!audio->has_clip(Sfx_keyclick))
    audio->add_clip(make(Sfx_keyclick, 0.05f, [noise = Noise{0x51u}](float t) mutable {
      // The plastic tick of a key cap and its short knock on the plate.
      float tick = (0.7f * noise.next() + 0.4f * std::sin(k_two_pi * 3100 * t)) * std::exp(-t * 220);
      float knock = 0.45f * std::sin(k_two_pi * 420 * t) * std::exp(-t * 80);
      return 0.6f * (tick + knock);
    }));
  if (!audio->has_clip(Sfx_keyboardon)) audio->add_clip(make(Sfx_keyboardon, 0.7f, servo(90, 180, 0x77u)));
  if (!audio->has_clip(Sfx_keyboardoff)) audio->add_clip(make(Sfx_keyboardoff, 0.7f, servo(180, 80, 0x99u)));
  if (!audio->has_clip(SFX_FrameOn))
    audio->add_clip(make(SFX_FrameOn, 0.8f, [noise = Noise{0x33u}](float t) mutable {
      // Air rushing past, then a heavy steel frame ringing as it lands.
      float rush = noise.next() * std::sin(std::min(t / 0.35f, 1.0f) * 3.14159265f) * 0.35f * (t < 0.35f ? 1.0f : 0.0f);
      float lt = t - 0.3f;
      float ring = lt < 0 ? 0
                          : (0.5f * std::sin(k_two_pi * 220 * lt) + 0.3f * std::sin(k_two_pi * 587 * lt) +
                             0.2f * std::sin(k_two_pi * 1230 * lt)) *
                                std::exp(-lt * 7);
      return 0.6f * (rush + ring);
    }));
}

}  // namespace content::scores_sounds
