// Stand-in vessels for the nine ship templates: a hull, a collider and a behaviour that takes the
// set-up messages, crosses its lane and reports, so that a battle spawns, fills lanes and loses
// ships to escapes before the fleet's own vessels exist.
#include <string>

#include "content/battle_look.h"
#include "content/catalogue.h"
#include "game/battle/tables.h"
#include "game/battle/autopilot.h"
#include "game/fleet/placeholder_vessel.h"

namespace {

struct Stand_in {
  ShipTypes type;
  glm::vec3 size;  // beam, height, length
  glm::vec4 colour;
};

constexpr Stand_in k_stand_ins[] = {
    {ShipTypes::PTBOAT, {4, 3, 16}, {0.45f, 0.5f, 0.42f, 1}},
    {ShipTypes::FRIGATE, {6, 6, 34}, {0.5f, 0.52f, 0.55f, 1}},
    {ShipTypes::DESTROYER, {6, 7, 48}, {0.42f, 0.45f, 0.5f, 1}},
    {ShipTypes::PTBOAT2, {4, 3, 16}, {0.5f, 0.46f, 0.4f, 1}},
    {ShipTypes::DESTROYER2, {7, 8, 80}, {0.38f, 0.4f, 0.46f, 1}},
    {ShipTypes::CARGO, {8, 9, 56}, {0.62f, 0.35f, 0.25f, 1}},
    {ShipTypes::DESTROYER3, {7, 8, 80}, {0.36f, 0.38f, 0.42f, 1}},
    {ShipTypes::PTBOAT3, {4, 3, 16}, {0.48f, 0.44f, 0.38f, 1}},
    {ShipTypes::SUBU212, {4, 3, 28}, {0.15f, 0.17f, 0.19f, 1}},
};

content::Registration reg([](engine::Catalogue& c) {
  for (const Stand_in& s : k_stand_ins) {
    const ships_struct& row = battle_tables::Ships[static_cast<std::size_t>(s.type)];
    c.add_template(std::string(row.ResourceTxt), [s](engine::World& w, engine::Object& root) {
      root.set_tag(Autopilot::k_ship_tag);
      root.add<PlaceholderVessel>(s.type);
      content::look::placeholder_hull(w, root, s.size, s.colour);
    });
  }
});

}  // namespace
