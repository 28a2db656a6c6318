#include "engine/engine.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/null/null_audio.h"
#include "engine/render/null/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"

namespace engine {

void install_systems(World& world, const SystemsDesc& desc) {
  (void)desc;
  world.add_system(std::make_unique<AudioSystem>(world, make_null_audio(), true));
  world.add_system(std::make_unique<RenderSystem>(world, make_null_renderer()));
  world.add_system(std::make_unique<ui::UiSystem>(world));
}

}  // namespace engine
