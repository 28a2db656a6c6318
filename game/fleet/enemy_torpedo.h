// The enemy torpedoes of the torpedo boat (TorpedoPT) and the enemy submarine (TorpedoPT2): they
// run straight at the player at a fixed speed, ping faster and faster, and cost the submarine one
// point of health on arrival unless a torpedo or a deck-gun shot gets them first. TrackObject holds
// the missile destroyer's launch flame on its moving launch marker.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

class EnemyTorpedo : public engine::Behaviour {
 public:
  enum class torpedostate : int { IDLE = 0, FIRE = 1, RUNNING = 2 };

  static constexpr float k_speed = 35.0f;
  static constexpr float k_life = 7.0f;

  void start() override;
  void update() override;
  void on_contact(const engine::Contact& c) override;

  float dietime = 0;
  torpedostate state = torpedostate::IDLE;
  engine::AudioClipPtr SFX_Sonar;
  float playtime = 0;
  float gap = 0;

 protected:
  // A level runner keeps its launch height instead of climbing or diving at the camera.
  explicit EnemyTorpedo(bool level) : level_(level) {}

 private:
  void explode(bool on_submarine);
  bool level_;
  bool spent_ = false;
};

class TorpedoPT final : public EnemyTorpedo {
 public:
  TorpedoPT() : EnemyTorpedo(false) {}
};

class TorpedoPT2 final : public EnemyTorpedo {
 public:
  TorpedoPT2() : EnemyTorpedo(true) {}
};

class TrackObject final : public engine::Behaviour {
 public:
  TrackObject();
  void late_update() override;
  void SetTrackObject(engine::Ref<engine::Object> track) { Track = track; }

  // Followed each frame. Should it go before the flame does, the flame stays where the object
  // was last seen and burns out there.
  engine::Ref<engine::Object> Track;
};
