#include "game/battle/level_banner.h"

#include "engine/render/text_mesh.h"
#include "engine/text/format.h"
#include "game/battle/names.h"

Level::Level() {
  receive(battle::names::SetValue, [this](int val) {
    if (auto* t = TMPText.get()) t->set_text(engine::text::format("Level {0}", val));
  });
}

void Level::start() {
  EndTime = static_cast<float>(now()) + 0.1f;
  pos = transform().position();
}

void Level::update() {
  pos.z -= 10.0f * delta_time();
  transform().set_position(pos);
  // Never removed in its first tenth of a second, even when created close to the camera.
  if (now() > EndTime && pos.z <= 10.0f) destroy(object());
}
