#include "content/sounds_menu.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/audio_system.h"

namespace content::menu_sounds {

namespace {

constexpr int k_rate = 22050;
constexpr float k_two_pi = 6.28318531f;

// A small fixed noise source, so the clips come out the same in every run.
struct Noise {
  std::uint32_t state = 0x1234567u;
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

float sine(float hz, float t) { return std::sin(k_two_pi * hz * t); }

// A sonar ping: a pure tone that dies away, with its fainter echo.
float ping(float t, float hz) {
  if (t < 0) return 0;
  float p = sine(hz, t) * std::exp(-t * 3.0f);
  if (t > 0.35f) p += 0.35f * sine(hz, t - 0.35f) * std::exp(-(t - 0.35f) * 3.5f);
  return p * std::min(1.0f, t * 400);
}

// Eight seconds that loop: a low drone in whole cycles, a ping every four seconds, and a slow
// A-minor figure over it.
float music(float t) {
  float swell = 0.75f + 0.25f * std::sin(k_two_pi * t / 8);
  float drone = (0.5f * sine(55, t) + 0.3f * sine(82.5f, t) + 0.12f * sine(110, t)) * swell;
  float pings = ping(std::fmod(t, 4.0f), 1320) * 0.35f;
  static constexpr float notes[16] = {220, 261.63f, 329.63f, 392, 329.63f, 261.63f, 220, 196,
                                      220, 261.63f, 293.66f, 329.63f, 293.66f, 261.63f, 246.94f, 196};
  int n = static_cast<int>(t / 0.5f) % 16;
  float nt = std::fmod(t, 0.5f);
  float env = std::exp(-nt * 5) * (1 - nt / 0.5f) * std::min(1.0f, nt * 200);
  float figure = (sine(notes[n], nt) + 0.3f * sine(notes[n] * 2, nt)) * env * 0.22f;
  return 0.55f * (drone * 0.6f + pings + figure);
}

}  // namespace

void add(engine::World& world) {
  engine::AudioSystem* audio = engine::audio(world);
  if (audio == nullptr) return;
  if (!audio->has_clip(k_music)) audio->add_clip(make(k_music, 8.0f, music));
  if (!audio->has_clip(k_click))
    audio->add_clip(make(k_click, 0.04f, [noise = Noise{}](float t) mutable {
      return (0.6f * noise.next() + 0.5f * sine(2400, t)) * std::exp(-t * 160);
    }));
  if (!audio->has_clip(k_play))
    audio->add_clip(make(k_play, 0.9f, [](float t) {
      // A sweep from 420 Hz up to 1320 Hz in a quarter second, then a ping that holds the note.
      float phase = t < 0.25f ? 420 * t + 1800 * t * t : 420 * 0.25f + 1800 * 0.0625f + 1320 * (t - 0.25f);
      float tone = std::sin(k_two_pi * phase) + 0.25f * std::sin(2 * k_two_pi * phase);
      return 0.5f * tone * std::exp(-t * 3.2f) * std::min(1.0f, t * 300);
    }));
  add_title(world);
  if (!audio->has_clip(k_change_hardness))
    audio->add_clip(make(k_change_hardness, 0.3f, [noise = Noise{77u}](float t) mutable {
      // Two clunks of a heavy lever: over and home.
      float a = std::exp(-t * 40) * (std::sin(k_two_pi * 180 * t) > 0 ? 0.5f : -0.5f);
      float t2 = t - 0.12f;
      float b = t2 < 0 ? 0 : std::exp(-t2 * 35) * (std::sin(k_two_pi * 120 * t2) > 0 ? 0.6f : -0.6f);
      return a + b + 0.2f * noise.next() * std::exp(-t * 60);
    }));
}

void add_title(engine::World& world) {
  engine::AudioSystem* audio = engine::audio(world);
  if (audio != nullptr && !audio->has_clip(k_title))
    audio->add_clip(make(k_title, 2.0f, [](float t) { return 0.5f * ping(t, 990) + 0.3f * ping(t - 0.9f, 660); }));
}

}  // namespace content::menu_sounds
