/*
 * Ties the sounds of one object to its life in the world. Attaching looks up the audio system, and
 * without one playing and stopping do nothing. The source holds voice ids rather than sounds: one
 * for its clip and a small ring for one-shots, through which later volume changes and stops reach
 * the backend. Disabling, detaching and restoring all go through stop().
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace engine {

void AudioSource::on_attach() { system_ = object().world().system<AudioSystem>(); }

void AudioSource::on_enable() {
  if (play_on_enable_) play();
}

void AudioSource::on_disable() { stop(); }

bool AudioSource::keep_initial() {
  initial_ = {.clip = clip_, .loop = loop_, .volume = volume_, .pitch = pitch_, .play_on_enable = play_on_enable_, .group = group_};
  return true;
}

void AudioSource::restore_initial() {
  // Must come before the ring is cleared, since stop() needs the ids held there.
  stop();
  clip_ = initial_.clip;
  loop_ = initial_.loop;
  volume_ = initial_.volume;
  pitch_ = initial_.pitch;
  play_on_enable_ = initial_.play_on_enable;
  group_ = initial_.group;
  shots_ = {};
  next_shot_ = 0;
}

void AudioSource::on_detach() {
  // stop() returns early once the system pointer is null, so it has to run first.
  stop();
  system_ = nullptr;
}

void AudioSource::set_volume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (system_ == nullptr) return;
  system_->set_volume(voice_, volume_);
  // Ids of finished shots may still be here; the backends ignore an id they no longer hold.
  for (const Shot& s : shots_) system_->set_volume(s.id, std::clamp(volume_ * s.scale, 0.0f, 1.0f));
}

void AudioSource::play() {
  if (system_ == nullptr || !is_active_and_enabled()) return;
  system_->stop(voice_);
  voice_ = system_->play(clip_, object().name(), volume_, pitch_, loop_, false, group_);
}

void AudioSource::play_one_shot(const AudioClipPtr& clip, float volume_scale) {
  if (system_ == nullptr || !is_active_and_enabled() || !clip) return;
  VoiceId id = system_->play(clip, object().name(), volume_ * volume_scale, pitch_, false, true, group_);
  // A shot that did not start must not push a live one out of the ring.
  if (id == 0) return;
  // The oldest one-shot is forgotten (it plays on, but stop() no longer reaches it).
  shots_[next_shot_] = {id, volume_scale};
  // With 8 slots, the ninth shot overwrites slot 0.
  next_shot_ = (next_shot_ + 1) % shots_.size();
}

void AudioSource::stop() {
  if (system_ == nullptr) return;
  system_->stop(voice_);
  voice_ = 0;
  for (Shot& s : shots_) {
    system_->stop(s.id);
    s = {};
  }
}

bool AudioSource::is_playing() const { return system_ != nullptr && system_->playing(voice_); }

}  // namespace engine
