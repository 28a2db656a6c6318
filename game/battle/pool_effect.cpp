#include "game/battle/pool_effect.h"

#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "game/battle/names.h"

PoolEffect::PoolEffect() {
  for (const char* m : {battle::names::Explode, battle::names::Init, battle::names::Fire})
    receive(m, [this](int) { restart(); });
}

void PoolEffect::on_enable() {
  if (restart_on_enable && started()) restart();
}

void PoolEffect::restart() {
  ++restarts;
  if (!looked_up_) {
    object().get_all_in_children<engine::ParticleSystem>(systems_, true);
    looked_up_ = true;
  }
  for (auto* p : systems_) {
    p->stop(true);
    p->play();
    if (burst > 0) p->emit(burst);
  }
  if (auto* a = object().get<engine::AudioSource>()) a->play();
}
