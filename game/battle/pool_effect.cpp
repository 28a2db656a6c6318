/*
 * Sends three messages and, when asked, each later enabling through one restart, which replays the
 * particle systems below the object and its sound.
 */
#include "game/battle/pool_effect.h"

#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "game/battle/names.h"

PoolEffect::PoolEffect() {
  for (const char* m : {battle::names::Explode, battle::names::Init, battle::names::Fire})
    receive(m, [this](int) { restart(); });
}

void PoolEffect::on_enable() {
  // An enabling that comes before this behaviour has started restarts nothing.
  if (restart_on_enable && started()) restart();
}

void PoolEffect::restart() {
  ++restarts;
  int n = burst;
  object().each_in_children<engine::ParticleSystem>(
      [n](engine::ParticleSystem& p) {
        p.stop(true);
        p.play();
        if (n > 0) p.emit(n);
      },
      true);
  if (auto* a = object().get<engine::AudioSource>()) a->play();
}
