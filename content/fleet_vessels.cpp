// The nine vessel templates of the battle, one per row of the ship catalogue: the behaviour on the
// root object, the model, the fire and smoke effects, the sound source and clips, and the markers
// the armed vessels fire from.
#include <algorithm>
#include <string>

#include "content/catalogue.h"
#include "content/fleet_look.h"
#include "content/fleet_sounds.h"
#include "content/fleet_weapons.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "game/battle/autopilot.h"
#include "game/fleet/vessel.h"

namespace {

using engine::Object;
using engine::World;
namespace look = content::fleet_look;
namespace sfx = content::fleet_sounds;

Object& marker(World& w, Object& parent, const char* name, glm::vec3 local) {
  Object& o = w.create_object(name, &parent);
  o.set_layer(parent.layer());
  o.transform().set_local_position(local);
  return o;
}

void vessel(World& w, Object& root, ShipTypes type) {
  const fleet::VesselRow& row = fleet::row_of(type);
  root.set_tag(Autopilot::k_ship_tag);
  root.set_layer(k_layer_ship);
  Vessel& v = fleet::add_vessel(root, type);
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.9f});
  v.Sfx_Sinking = sfx::ship_sinking();
  if (row.horn != fleet::Horn::None) v.Sfx_Horn = type == ShipTypes::CARGO ? sfx::cargo_horn() : sfx::ship_horn();

  // The controller creates each kind at its own height; the hull is built down from there so
  // that its waterline lies on the sea, where the player's torpedoes run.
  glm::vec3 water{0, -battle_tables::Ships[static_cast<std::size_t>(type)].YPos, 0};

  // Members whose model is switched on at start-up come with it off.
  look::vessel_model(w, root, type, !row.model_switched_on).transform().set_local_position(water);
  glm::vec3 hull = look::hull_size(type);
  bool sub = type == ShipTypes::SUBU212;
  glm::vec3 deck = water + (sub ? glm::vec3(0, 2.5f, 3) : glm::vec3(0, hull.y - 2.0f, 0));
  float spread = sub ? 1.0f : hull.x * 0.12f;
  Object& fire = marker(w, root, "FireFX", deck);
  fire.add<engine::ParticleSystem>(look::fire_desc(spread));
  Object& smoke = marker(w, root, "SmokeFX", deck + glm::vec3(0, 1, 0));
  smoke.add<engine::ParticleSystem>(look::smoke_desc(spread));
  v.FireFX = &fire;
  v.SmokeFX = &smoke;

  switch (type) {
    case ShipTypes::DESTROYER3:
      // On top of the launchers, clear of the hull's collider.
      v.RocketLaunchPoint = &marker(w, root, "RocketLaunchPoint", water + glm::vec3(-33, 11.5f, 0));
      v.RocketLaunchPoint2 = &marker(w, root, "RocketLaunchPoint2", water + glm::vec3(20, 11.5f, 0));
      break;
    case ShipTypes::PTBOAT3:
      v.Tube1 = &marker(w, root, "Tube1", water + glm::vec3(4.5f, 1.9f, -1.4f));
      v.Tube2 = &marker(w, root, "Tube2", water + glm::vec3(4.5f, 1.9f, 1.4f));
      break;
    case ShipTypes::SUBU212:
      v.LaunchPoint1 = &marker(w, root, "LaunchPoint1", water + glm::vec3(-0.8f, 0, 12));
      v.LaunchPoint2 = &marker(w, root, "LaunchPoint2", water + glm::vec3(0.8f, 0, 12));
      break;
    default: break;
  }

  // Code moves the vessels, so their bodies are kinematic. The collider wraps the hull from two
  // units below the waterline to its top; the submarine's is a little fuller than its hull, so a
  // torpedo at the surface finds it while it is up.
  root.add<engine::Body>(engine::BodyDesc{.is_kinematic = true});
  glm::vec3 size = sub ? glm::vec3(4.4f, 4.4f, hull.z) : glm::vec3(hull.x, hull.y + 2, hull.z);
  glm::vec3 centre = water + (sub ? glm::vec3(0) : glm::vec3(0, hull.y * 0.5f - 1.0f, 0));
  // A head-on boat climbs on its run, from its own height to that of the points it runs at; its
  // collider reaches as much deeper, so that the torpedoes below the surface find it all the way.
  if (row.motion == fleet::Motion::HeadOn) {
    float rise = std::max({row.targetpos.y, row.endRtargetpos.y, row.endLtargetpos.y}) - (-water.y);
    if (rise > 0) {
      size.y += rise;
      centre.y -= rise * 0.5f;
    }
  }
  root.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = size, .center = centre});
}

content::Registration reg([](engine::Catalogue& c) {
  for (const ships_struct& row : battle_tables::Ships) {
    ShipTypes type = row.Type;
    c.add_template(std::string(row.ResourceTxt), [type](World& w, Object& root) { vessel(w, root, type); });
  }
});

}  // namespace
