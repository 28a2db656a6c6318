// Every scene and template of the game, registered by the builders in this folder.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/world.h"
#include "game/shell/names.h"

namespace content {

// The catalogue with everything registered; built once.
std::shared_ptr<const engine::Catalogue> catalogue();

// A builder file registers itself with a static Registration:
//   static content::Registration reg([](engine::Catalogue& c) { c.add_scene(battle::names::gamescene, ...); });
struct Registration {
  explicit Registration(std::function<void(engine::Catalogue&)> fn);
};

// The scene the game starts in.
inline constexpr const char* k_first_scene = shell::names::boot;

}  // namespace content
