#include "game/air/convoy_crate.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "game/air/names.h"
#include "game/battle/canon.h"
#include "game/battle/feedback.h"
#include "game/battle/game.h"
#include "game/battle/layers.h"
#include "game/battle/score.h"

void ConvoyCrate::start() {
  bob = 0;
  bobing = false;
  root = &object();
  SinkY = 0;
}

void ConvoyCrate::update() {
  if (!Game::game_running()) return;
  if (transform().position().y < 0 && !bobing) {
    bobing = true;
    pos = transform().position();
    // From here the code moves it: the fall is over.
    if (auto* body = object().get<engine::Body>()) {
      body->set_velocity({0, 0, 0});
      body->set_kinematic(true);
    }
    if (engine::Object* p = Parachute.get()) p->set_active(false);
  }
  if (!bobing) return;
  // One degree a frame, so it keeps bobbing while the clock is paused; 360 wraps to 0.
  bob = bob + 1 > 360 ? 0 : bob + 1;
  pos.y = 0.5f * std::sin(bob * 0.017453292f) - SinkY;
  transform().set_position(pos);
  SinkY += delta_time() * k_sink_rate;
  if (pos.y <= k_gone_depth) destroy(root ? root : engine::Ref<engine::Object>(&object()));
}

void ConvoyCrate::on_contact(const engine::Contact& c) {
  if (c.other_layer != k_layer_gunshot || collected_) return;
  // Two shots in one step collect it once.
  collected_ = true;
  Score::ConvoyHeal();
  Feedback::CrateCollected();
  ++Canon::crates_collected;
  world().create(air::names::ConvoyHeal, transform().position(), {1, 0, 0, 0});
  destroy(root ? root : engine::Ref<engine::Object>(&object()));
}
