/*
 * Simulates playback with a list of voices and a clock, without producing sound. play() works out
 * when a voice will end, and update() moves the clock and drops the voices that are over. Time
 * stands still between updates.
 */
#include "engine/audio/null/null_audio.h"

#include <algorithm>

namespace engine {

VoiceId NullAudioBackend::play(const AudioClipPtr& clip, float volume, float pitch, bool loop, AudioGroup group) {
  if (!clip || !(pitch > 0)) return 0;
  VoiceId id = next_++;
  // A clip of 2 s started at time 10 with pitch 2 ends at 10 + 2 / 2 = 11.
  voices_.push_back({id, now_ + clip->length() / pitch, volume, loop, group});
  return id;
}

void NullAudioBackend::stop(VoiceId v) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& x) { return x.id == v; }),
                voices_.end());
}

void NullAudioBackend::set_volume(VoiceId v, float volume) {
  for (auto& x : voices_)
    if (x.id == v) x.volume = volume;
}

bool NullAudioBackend::playing(VoiceId v) const {
  // The end time is tested here too, since a voice with no length is over before update() removes
  // it.
  for (const auto& x : voices_)
    if (x.id == v) return x.loop || now_ < x.end;
  return false;
}

float NullAudioBackend::level(VoiceId v) const {
  for (const auto& x : voices_)
    if (x.id == v && (x.loop || now_ < x.end)) return x.volume * groups_[static_cast<std::size_t>(x.group)] * master_;
  return 0;
}

void NullAudioBackend::update(double real_time) {
  now_ = real_time;
  // The same boundary as in playing(): a voice whose end equals the present time is over.
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const Voice& x) { return !x.loop && now_ >= x.end; }),
                voices_.end());
}

std::unique_ptr<AudioBackend> make_null_audio() { return std::make_unique<NullAudioBackend>(); }

}  // namespace engine
