// Sound for a world: the clip registry that content fills by name, the master volume, and the
// backend the sources play through. The null backend keeps a record of every play for tests.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/system.h"

namespace engine {

class World;

// One sound started by a source, as the recording backend saw it.
struct PlayRecord {
  std::string clip;
  std::string source;  // the name of the source's object
  float volume = 1;    // the source's volume times the one-shot scale, before the master volume
  float pitch = 1;
  bool loop = false;
  bool one_shot = false;
  AudioGroup group = AudioGroup::Effects;
  double time = 0;     // game time of the play
};

class AudioSystem final : public System {
 public:
  AudioSystem(World& world, std::unique_ptr<AudioBackend> backend, bool record);
  ~AudioSystem() override;

  // --- Clips by name ---
  // A clip of the same name replaces the earlier one. The device makes the clip ready to play here.
  void add_clip(AudioClipPtr clip);
  // Logs "audio: no clip named '...'" once per name and gives null when the name is unknown.
  AudioClipPtr clip(std::string_view name);
  bool has_clip(std::string_view name) const;
  std::vector<std::string> clip_names() const;

  // --- Master volume, 0..1 ---
  void set_master_volume(float v);
  float master_volume() const { return master_; }

  // --- Group volumes, 0..1, under the master volume ---
  void set_group_volume(AudioGroup g, float v);
  float group_volume(AudioGroup g) const { return groups_[static_cast<std::size_t>(g)]; }

  // --- For sources ---
  VoiceId play(const AudioClipPtr& clip, std::string_view source, float volume, float pitch, bool loop,
               bool one_shot, AudioGroup group = AudioGroup::Effects);
  void stop(VoiceId v) { if (v != 0) backend_->stop(v); }
  void set_volume(VoiceId v, float volume) { if (v != 0) backend_->set_volume(v, volume); }
  bool playing(VoiceId v) const { return v != 0 && backend_->playing(v); }

  // --- Records (only when recording) ---
  bool recording() const { return record_; }
  const std::vector<PlayRecord>& plays() const { return plays_; }
  std::size_t play_count(std::string_view clip) const;
  const PlayRecord* last_play(std::string_view clip) const;
  void clear_plays() { plays_.clear(); }

  const AudioBackend& backend() const { return *backend_; }
  void begin_frame() override;

 private:
  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  bool record_;
  float master_ = 1.0f;
  std::array<float, k_audio_groups> groups_{1.0f, 1.0f};
  std::map<std::string, AudioClipPtr, std::less<>> clips_;
  std::vector<std::string> missing_reported_;
  std::vector<PlayRecord> plays_;
};

// The world's audio system, or null when none is installed.
AudioSystem* audio(World& world);

}  // namespace engine
