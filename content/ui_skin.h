// The battle HUD's pictures, drawn in code: the panel, the gauge backs and fills, the round
// launcher and pause buttons with their pictograms, and the twelve rank badges "Rank0".."Rank11".
// They share the front end's look: brass-rimmed steel, ivory symbols, sonar green and amber.
#pragma once

namespace engine {
class RenderSystem;
class World;
namespace ui {
class Atlas;
}
}  // namespace engine

namespace content::art_cache {
struct Store;
}

namespace content::ui_skin {

// Registers every HUD sprite name in the atlas. The textures are painted once per machine (then
// read from the world's data folder) and given to `render` when it draws; without a drawing
// renderer only the names and sizes are registered.
void fill(engine::World& world, engine::ui::Atlas& atlas, engine::RenderSystem* render);

// Paints (or reads back) every HUD picture, from any thread, so that a later fill finds them made.
void paint_all(const art_cache::Store& store);

}  // namespace content::ui_skin
