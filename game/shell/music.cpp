/*
 * Plays one looping track and fades it: FadeTo sets a target and a rate on the shared instance,
 * and update moves the level there frame by frame.
 */
#include "game/shell/music.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

engine::Ref<Music> Music::instance;

void Music::FadeTo(float to, float seconds) {
  Music* m = instance.get();
  if (m == nullptr) return;
  m->target = std::clamp(to, 0.0f, 1.0f);
  // The rate comes from the distance still to go, so a fade begun midway also takes the full time:
  // 1 to 0.25 in 0.6 s gives 1.25 per second.
  m->rate_ = seconds > 0 ? std::abs(m->target - m->level) / seconds : 0;
  if (seconds <= 0) m->level = m->target;
}

void Music::start() {
  instance = this;
  level = target = 1;
  engine::AudioSource* a = asource.get();
  if (a == nullptr || !Track) return;
  a->set_group(engine::AudioGroup::Music);
  a->set_clip(Track);
  a->set_loop(true);
  a->set_volume(volume);
  a->play();
}

void Music::update() {
  if (level == target) return;
  float step = rate_ * world().clock().unscaled_delta_time();
  level = level < target ? std::min(target, level + step) : std::max(target, level - step);
  if (rate_ <= 0) level = target;
  if (engine::AudioSource* a = asource.get()) a->set_volume(volume * level);
}

void Music::on_destroy() {
  if (instance.get() == this) instance = {};
}
