// How the supply drops and mines look: the red-cross repair crate and the burst it opens in, the
// horned sea mine and the white water it throws up when it lands.
#pragma once

#include "engine/core/world.h"

namespace content::crates_look {

// The crate's model goes on `root` itself, so hiding root's renderer hides the whole crate.
void health_crate(engine::World& w, engine::Object& root);
void health_burst(engine::World& w, engine::Object& root);
void mine(engine::World& w, engine::Object& root);
void mine_splash(engine::World& w, engine::Object& root);

}  // namespace content::crates_look
