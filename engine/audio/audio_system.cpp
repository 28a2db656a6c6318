/*
 * Stands between the sources and the sound device. Clips are registered by name and prepared by
 * the backend on the way in; a play then goes from a source through here, where its volume is
 * clamped and it is optionally recorded, to the backend that returns the voice id. Master and
 * group volumes are kept here as well as in the backend, so each setter updates both.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioBackend> backend, bool record)
    : world_(world), backend_(std::move(backend)), record_(record) {
  // The backend starts from the same volumes that this object reports.
  backend_->set_master_volume(master_);
  for (int g = 0; g < k_audio_groups; ++g) backend_->set_group_volume(static_cast<AudioGroup>(g), 1.0f);
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::add_clip(AudioClipPtr clip) {
  if (!clip) return;
  backend_->prepare(clip);
  std::string name = clip->name;
  clips_[std::move(name)] = std::move(clip);
}

AudioClipPtr AudioSystem::clip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  // Searched only on a miss, so known names cost just the map lookup.
  if (std::find(missing_reported_.begin(), missing_reported_.end(), name) == missing_reported_.end()) {
    missing_reported_.emplace_back(name);
    world_.log().warn("audio: no clip named '" + std::string(name) + "'");
  }
  return nullptr;
}

bool AudioSystem::has_clip(std::string_view name) const { return clips_.find(name) != clips_.end(); }

std::vector<std::string> AudioSystem::clip_names() const {
  std::vector<std::string> out;
  for (const auto& [n, c] : clips_) out.push_back(n);
  return out;
}

void AudioSystem::set_master_volume(float v) {
  master_ = std::clamp(v, 0.0f, 1.0f);
  backend_->set_master_volume(master_);
}

void AudioSystem::set_group_volume(AudioGroup g, float v) {
  auto i = static_cast<std::size_t>(g);
  // An enum value outside the known groups is ignored rather than indexing past the array.
  if (i >= groups_.size()) return;
  groups_[i] = std::clamp(v, 0.0f, 1.0f);
  backend_->set_group_volume(g, groups_[i]);
}

VoiceId AudioSystem::play(const AudioClipPtr& clip, std::string_view source, float volume, float pitch,
                          bool loop, bool one_shot, AudioGroup group) {
  if (!clip) return 0;
  volume = std::clamp(volume, 0.0f, 1.0f);
  // Recorded before the backend answers, so a play that the backend refuses with 0 is counted too.
  // The time is game time, while the backend runs on real time.
  if (record_)
    plays_.push_back({clip->name, std::string(source), volume, pitch, loop, one_shot, group, world_.clock().time()});
  return backend_->play(clip, volume, pitch, loop, group);
}

std::size_t AudioSystem::play_count(std::string_view clip) const {
  return static_cast<std::size_t>(
      std::count_if(plays_.begin(), plays_.end(), [&](const PlayRecord& p) { return p.clip == clip; }));
}

const PlayRecord* AudioSystem::last_play(std::string_view clip) const {
  // Newest first. The pointer refers into the record vector, so a later recorded play or
  // clear_plays() can invalidate it.
  for (auto it = plays_.rbegin(); it != plays_.rend(); ++it)
    if (it->clip == clip) return &*it;
  return nullptr;
}

void AudioSystem::begin_frame() { backend_->update(world_.clock().real_time()); }

AudioSystem* audio(World& world) { return world.system<AudioSystem>(); }

}  // namespace engine
