/*
 * Synthesizes mono clips at 22050 Hz from sine, square, saw and noise formulas. The effects fill
 * their own sample buffers with tones shaped by envelopes, while the music functions describe a
 * tune as data and hand it to one shared renderer. Each public function builds its clip in a local
 * static on the first call and returns the same pointer afterwards, so the first call pays for the
 * synthesis.
 */
#include "content/feel_sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace content::feel_sounds {

namespace {

constexpr int k_rate = 22050;
constexpr float k_two_pi = 6.28318531f;

using Samples = std::vector<float>;

Samples silence(float seconds) { return Samples(static_cast<std::size_t>(seconds * k_rate), 0.0f); }
engine::AudioClipPtr clip(const char* name, const Samples& s) { return engine::AudioClip::from_float(name, k_rate, 1, s); }
float at(std::size_t i) { return static_cast<float>(i) / k_rate; }

// The three oscillators take phase in cycles, not radians, so hertz times seconds goes straight
// in. Square and saw need a phase of zero or more, because fmod keeps the sign.
float sine(float ph) { return std::sin(k_two_pi * ph); }
float square(float ph) { return std::fmod(ph, 1.0f) < 0.5f ? 0.6f : -0.6f; }
float saw(float ph) { return 2.0f * std::fmod(ph, 1.0f) - 1.0f; }

struct Noise {
  std::uint32_t state;
  float next() {
    // Unsigned overflow wraps and serves as the generator's modulus, so a given seed repeats the
    // same noise.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, which keeps the result in [-1, 1).
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2 - 1;
  }
};

// Twelve semitones double the pitch: -12 gives 220 Hz, 3 gives about 523 Hz.
float note_hz(int semitones_from_a4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitones_from_a4) / 12.0f); }

// One way to play's tune: a bass line and a lead, one note per step (a rest is -99), drums on a
// pattern. Every note ends inside its step, so the loop joins cleanly.
struct Tune {
  float bpm;
  int steps_per_beat;
  std::vector<int> bass;  // semitones from A4
  std::vector<int> lead;
  float (*bass_wave)(float);
  float (*lead_wave)(float);
  // 0x1111 hits steps 0, 4, 8 and 12, which is every second beat at two steps per beat but every
  // beat at four.
  std::uint32_t kick, snare;  // bit i: a hit on step i (of 16)
  float gain;
};

constexpr int R = -99;

Samples render(const Tune& t) {
  const float step = 60.0f / t.bpm / static_cast<float>(t.steps_per_beat);
  // The longer line sets the loop's length and the shorter one repeats: mayhem's 16 bass steps
  // play twice under its 32 lead steps.
  const std::size_t steps = std::max(t.bass.size(), t.lead.size());
  Samples s = silence(step * static_cast<float>(steps));
  // Whole samples per step keep each note's start at k * per. At 100 bpm and two steps per beat a
  // step is 0.3 s, or 6615 samples.
  const std::size_t per = static_cast<std::size_t>(step * k_rate);
  s.resize(per * steps);
  Noise noise{0x2468aceu};
  for (std::size_t k = 0; k < steps; ++k) {
    int b = t.bass.empty() ? R : t.bass[k % t.bass.size()];
    int l = t.lead.empty() ? R : t.lead[k % t.lead.size()];
    bool kick = (t.kick >> (k % 16)) & 1u, snare = (t.snare >> (k % 16)) & 1u;
    for (std::size_t i = 0; i < per; ++i) {
      float u = at(i);
      float left = static_cast<float>(per - i) / k_rate;
      // Rises over the first 1/300 s and falls over the last 1/60 s, so neither a step boundary
      // nor the loop point clicks.
      float tail = std::min(1.0f, left * 60.0f) * std::min(1.0f, u * 300.0f);
      float v = 0;
      if (b != R) v += 0.45f * t.bass_wave(note_hz(b) * u) * std::exp(-u * 3.0f);
      if (l != R) v += 0.28f * t.lead_wave(note_hz(l) * u) * std::exp(-u * 4.5f);
      // The squared term bends the pitch down: the frequency is 60 - 80u, so 60 Hz at the hit and
      // 52 Hz after 0.1 s.
      if (kick) v += 0.7f * std::sin(k_two_pi * (60.0f * u - 40.0f * u * u)) * std::exp(-u * 18.0f);
      if (snare) v += 0.35f * noise.next() * std::exp(-u * 30.0f);
      s[k * per + i] = t.gain * v * tail;
    }
  }
  return s;
}

}  // namespace

engine::AudioClipPtr hull_alarm() {
  static engine::AudioClipPtr c = [] {
    // Two falling klaxon blasts: hard to miss over the explosions.
    Samples s = silence(0.7f);
    float ph = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = at(i);
      float local = std::fmod(t, 0.35f);
      // Phase is summed sample by sample because the pitch slides from 880 to 380 Hz; time
      // multiplied by the current pitch would give the wrong sweep.
      ph += (880.0f - 500.0f * local / 0.35f) / k_rate;
      float env = std::min(1.0f, local * 200.0f) * std::min(1.0f, (0.35f - local) * 40.0f);
      // tanh flattens the sine's peaks towards a square wave, which adds harshness without
      // exceeding the 0.45 gain.
      s[i] = 0.45f * env * std::tanh(3.0f * sine(ph));
    }
    return clip("hull_alarm", s);
  }();
  return c;
}

engine::AudioClipPtr level_up() {
  static engine::AudioClipPtr c = [] {
    // A rising major arpeggio.
    const std::array<int, 4> notes{3, 7, 10, 15};
    Samples s = silence(0.8f);
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = at(i);
      float v = 0;
      for (std::size_t k = 0; k < notes.size(); ++k) {
        // Notes enter 0.12 s apart and overlap, the fourth at 0.36 s.
        float u = t - 0.12f * static_cast<float>(k);
        if (u < 0) continue;
        v += sine(note_hz(notes[k]) * u) * std::exp(-u * 4.0f) * std::min(1.0f, u * 300.0f);
      }
      // The notes are still ringing when the buffer ends, so the last 0.05 s fades to zero.
      s[i] = 0.3f * v * std::min(1.0f, (0.8f - t) * 20.0f);
    }
    return clip("level_up", s);
  }();
  return c;
}

engine::AudioClipPtr ship_escaped() {
  static engine::AudioClipPtr c = [] {
    // A low buzzer sliding down: one that got away.
    Samples s = silence(0.6f);
    float ph = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = at(i);
      // Slides from 180 Hz to 132 Hz over the 0.6 s.
      ph += (180.0f - 80.0f * t) / k_rate;
      s[i] = 0.35f * saw(ph) * std::min(1.0f, t * 100.0f) * std::min(1.0f, (0.6f - t) * 10.0f);
    }
    return clip("ship_escaped", s);
  }();
  return c;
}

engine::AudioClipPtr hud_click() {
  static engine::AudioClipPtr c = [] {
    Samples s = silence(0.05f);
    Noise n{99u};
    for (std::size_t i = 0; i < s.size(); ++i) {
      float t = at(i);
      // The decay reaches exp(-6), about 0.0025, by the end, so no separate fade-out is needed.
      s[i] = (0.5f * n.next() + 0.5f * sine(1800.0f * t)) * std::exp(-t * 120.0f);
    }
    return clip("hud_click", s);
  }();
  return c;
}

engine::AudioClipPtr music_classic() {
  static engine::AudioClipPtr c = [] {
    // D minor at a patrol's pace: a walking bass under a sparse figure.
    Tune t{.bpm = 100, .steps_per_beat = 2,
           .bass = {-31, R, -31, -24, -29, R, -29, -22, -33, R, -33, -26, -28, R, -28, -24,
                    -31, R, -31, -24, -29, R, -29, -22, -26, R, -26, -19, -28, R, -31, R},
           .lead = {R, 5, R, 8, R, 12, 10, R, R, 8, R, 5, 7, R, 3, R,
                    R, 5, R, 8, R, 12, 15, R, 13, R, 12, R, 10, 8, 7, R},
           .bass_wave = sine, .lead_wave = sine, .kick = 0x1111u, .snare = 0x0000u, .gain = 0.8f};
    return clip("music_classic", render(t));
  }();
  return c;
}

engine::AudioClipPtr music_mayhem() {
  static engine::AudioClipPtr c = [] {
    // Faster and harder: a driving eighth-note bass, a saw lead and a full beat.
    Tune t{.bpm = 140, .steps_per_beat = 2,
           .bass = {-31, -31, -19, -31, -31, -31, -19, -31, -34, -34, -22, -34, -29, -29, -17, -29},
           .lead = {5, R, 8, 5, 12, R, 10, 8, 5, R, 3, 5, 8, R, 7, R,
                    5, R, 8, 5, 12, R, 15, 13, 12, R, 10, 8, 7, R, 8, R},
           .bass_wave = saw, .lead_wave = saw, .kick = 0x1111u, .snare = 0x4444u, .gain = 0.6f};
    return clip("music_mayhem", render(t));
  }();
  return c;
}

engine::AudioClipPtr music_retro() {
  static engine::AudioClipPtr c = [] {
    // Square waves and quick arpeggios, as an arcade cabinet would play it.
    Tune t{.bpm = 150, .steps_per_beat = 4,
           .bass = {-21, R, -21, R, -9, R, -21, R, -26, R, -26, R, -14, R, -26, R,
                    -24, R, -24, R, -12, R, -24, R, -19, R, -19, R, -7, R, -19, R},
           .lead = {3, 7, 10, 15, 10, 7, 3, 7, -2, 3, 7, 10, 7, 3, -2, 3,
                    0, 3, 7, 12, 7, 3, 0, 3, 5, 8, 12, 17, 12, 8, 5, 8},
           .bass_wave = square, .lead_wave = square, .kick = 0x1111u, .snare = 0x0000u, .gain = 0.5f};
    return clip("music_retro", render(t));
  }();
  return c;
}

}  // namespace content::feel_sounds
