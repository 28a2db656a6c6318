// The air war's templates ("zero", "P51", "ConvoyCrate", "ConvoyHeal", "SplashEffect") and what
// the battle scenes carry of it.
#include "content/air_war.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <string>

#include "content/air_look.h"
#include "content/air_sounds.h"
#include "content/battle_look.h"
#include "content/battle_sounds.h"
#include "content/catalogue.h"
#include "engine/audio/audio_source.h"
#include "engine/math/rotation.h"
#include "engine/math/spline.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "game/air/convoy_crate.h"
#include "game/air/names.h"
#include "game/air/p51.h"
#include "game/air/path_line.h"
#include "game/air/zero.h"
#include "game/battle/canon.h"
#include "game/battle/layers.h"
#include "game/battle/pool_effect.h"

namespace content::air_war {

namespace {

using engine::Object;
using engine::World;
using glm::vec3;
namespace look = content::air_look;
namespace sfx = content::air_sounds;

// The camera the paths are laid out for (the battle scene's main camera).
constexpr vec3 k_eye{0, 20, 19.92f};

// A point of the sky seen from the camera: degrees to the right, degrees above the horizon, and
// distance. The attack paths keep to about the distance of the gun's flak bursts, so a burst put on
// an aircraft by a finger meets it, and inside the sky area under the HUD.
constexpr vec3 sky(float right, float up, float distance) { return {right, up, distance}; }

vec3 from_eye(vec3 s) {
  float az = s.x * 0.017453292f, el = s.y * 0.017453292f;
  return k_eye + vec3(std::sin(az) * std::cos(el), std::sin(el), std::cos(az) * std::cos(el)) * s.z;
}

using Controls = std::array<vec3, ZeroPaths::k_controls>;

// Four closed loops, each starting at an edge of the view: a low oval across the whole sky, a
// loop on each side a little farther out, and a high sweep a little nearer, so that no two meet.
constexpr std::array<Controls, ZeroPaths::k_paths> k_attack_paths{{
    {{sky(-34, 3, 200), sky(-12, 6, 196), sky(12, 6, 196), sky(34, 3, 200), sky(14, 1, 204), sky(-14, 1, 204)}},
    {{sky(34, 8, 212), sky(27, 4, 216), sky(15, 5, 216), sky(11, 8, 214), sky(17, 11, 212), sky(29, 11, 212)}},
    {{sky(-34, 8, 212), sky(-27, 4, 216), sky(-15, 5, 216), sky(-11, 8, 214), sky(-17, 11, 212), sky(-29, 11, 212)}},
    {{sky(-33, 10, 192), sky(-12, 12, 188), sky(12, 12, 188), sky(33, 10, 192), sky(14, 8.5f, 196), sky(-14, 8.5f, 196)}},
}};
// Where along each attack path its two drop zones may sit, in order of preference, and how big
// they are. A place another path runs through is passed over while a clear one is left, so an
// aircraft on one path seldom drops at the zones of another.
constexpr std::array<float, 17> k_drop_fractions{0.3f,  0.75f, 0.25f, 0.8f, 0.35f, 0.7f, 0.2f, 0.85f, 0.4f,
                                                 0.65f, 0.15f, 0.9f,  0.45f, 0.6f, 0.5f, 0.55f, 0.1f};
constexpr int k_drops_per_lap = 2;
constexpr vec3 k_drop_zone_size{20, 12, 20};

bool inside(vec3 p, vec3 centre, vec3 size) {
  vec3 d = glm::abs(p - centre) - size * 0.5f;
  // The aircraft's own size counts: a wing through the zone's side is in it.
  return d.x < 6 && d.y < 1.2f && d.z < 5;
}

// The supply run: one crossing from left to right, climbing away at the end. Its depth is the
// lane's, so only x and y of these count (and z for the heading: keep it level).
constexpr Controls k_supply_path{{{-110, 34, 130}, {-66, 36, 130}, {-22, 34, 130}, {22, 35, 130}, {66, 38, 130},
                                  {110, 44, 130}}};

Object& child(World& w, Object& parent, const char* name) {
  Object& o = w.create_object(name, &parent);
  o.set_layer(parent.layer());
  return o;
}

void set_collisions(World& w) {
  auto* physics = w.system<engine::PhysicsWorld>();
  if (physics == nullptr) return;
  // Aircraft meet the gun's shots, the sea and the drop zones; crates only the shots; drop zones
  // only aircraft. The shots pass through each other and the player's own weapons.
  for (int l = 0; l < engine::k_layer_count; ++l) {
    physics->set_layer_collision(k_layer_air, l, l == k_layer_gunshot || l == k_layer_sea || l == k_layer_dropzone);
    physics->set_layer_collision(k_layer_supply, l, l == k_layer_gunshot);
    physics->set_layer_collision(k_layer_dropzone, l, l == k_layer_air);
  }
  for (int l : {k_layer_gunshot, k_layer_torpedo, k_layer_mine}) physics->set_layer_collision(k_layer_gunshot, l, false);
}

void zero(World& w, Object& root) {
  root.set_layer(k_layer_air);
  root.set_tag(air::names::Airplane);
  Zero& z = root.add<Zero>();
  z.Sfx_Engine = sfx::fighter_engine();
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.45f});
  look::Aircraft a = look::fighter(w, root);
  z.Prop = a.prop;
  z.Smoke = a.smoke;
  z.Fire = a.fire;
  // Held still by its constraints while it flies (the code moves it); free, it falls as a wreck.
  root.add<engine::Body>(engine::BodyDesc{.mass = 1, .use_gravity = true, .angular_drag = 0.5f,
                                          .freeze = engine::Freeze::All});
  root.add<engine::ConstantForce>();
  root.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {12, 2.4f, 10.5f}, .center = {0, 0, 0.5f}});
}

void p51(World& w, Object& root) {
  P51& p = root.add<P51>();
  p.Sfx_Engine = sfx::transport_engine();
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.4f});
  p.Prop = look::transport(w, root).prop;
}

void convoy_crate(World& w, Object& root) {
  root.set_layer(k_layer_supply);
  root.set_tag(air::names::ConvoyCrateTag);
  ConvoyCrate& c = root.add<ConvoyCrate>();
  c.Parachute = &look::crate(w, root);
  // The parachute's drag holds the fall near 12 units a second.
  root.add<engine::Body>(engine::BodyDesc{.mass = 1, .use_gravity = true, .drag = 0.8f, .angular_drag = 2,
                                          .freeze = engine::Freeze::Rotation});
  root.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {3.6f, 3.6f, 3.6f}});
}

void convoy_heal(World& w, Object& root) {
  look::heal(w, root);
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.clip = sfx::convoy_heal(), .play_on_enable = true});
  w.destroy(root, 2.0f);
}

void splash_effect(World& w, Object& root) {
  look::splash(w, root);
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.clip = content::sounds::splash(), .play_on_enable = true});
  w.destroy(root, 3.0f);
}

Registration reg([](engine::Catalogue& c) {
  c.add_template(air::names::zero, zero);
  c.add_template(air::names::P51, p51);
  c.add_template(air::names::ConvoyCrate, convoy_crate);
  c.add_template(air::names::ConvoyHeal, convoy_heal);
  c.add_template(air::names::SplashEffect, splash_effect);
});

}  // namespace

void dress(World& w, Object& sub) {
  set_collisions(w);

  // The gun stands on the casing forward of the sail; the shots leave from the muzzle point of the
  // gun's rules, low in front of the camera, so a streak rises from the bottom of the screen.
  Object* hull = sub.find_child("Hull");
  Object& gun = child(w, hull != nullptr ? *hull : sub, "DeckGun");
  gun.transform().set_local_position({0, 1.72f, 6.2f});
  look::DeckGun g = look::deck_gun(w, gun);
  g.mount->transform().set_rotation(engine::math::euler(-15, 0, 0));
  Object& canon_obj = w.create_object("Canon");
  Canon& canon = canon_obj.add<Canon>();
  canon_obj.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.6f});
  canon.Sfx_Fire = sfx::deck_gun();
  canon.Mount = g.mount;
  canon.MuzzleFlash = g.flash;

  Object& paths = w.create_object("ZeroPaths");
  std::array<engine::math::SmoothPath, ZeroPaths::k_paths> curves;
  for (std::size_t i = 0; i < k_attack_paths.size(); ++i) {
    std::array<vec3, ZeroPaths::k_controls> at{};
    for (std::size_t j = 0; j < at.size(); ++j) {
      at[j] = from_eye(k_attack_paths[i][j]);
      Object& o = w.create_object(air::names::Path + std::to_string(i) + std::to_string(j), &paths);
      o.transform().set_position(at[j]);
    }
    // The drop zones sit on the curve the aircraft will fly.
    curves[i].build(at, ZeroPaths::segments, true);
  }
  for (std::size_t i = 0; i < curves.size(); ++i) {
    std::array<float, k_drops_per_lap> chosen{};
    int placed = 0;
    for (bool clear_only : {true, false}) {
      for (float f : k_drop_fractions) {
        if (placed == k_drops_per_lap) break;
        // Apart along the path, or the aircraft would be in both at once and drop only once.
        bool near = false;
        for (int c = 0; c < placed; ++c) {
          float d = std::abs(f - chosen[static_cast<std::size_t>(c)]);
          near = near || std::min(d, 1 - d) < 0.2f;
        }
        if (near) continue;
        vec3 centre = curves[i].point_at(f);
        bool crossed = false;
        for (std::size_t k = 0; k < curves.size() && clear_only && !crossed; ++k)
          for (int s = 0; k != i && s <= 200 && !crossed; ++s)
            crossed = inside(curves[k].point_at(static_cast<float>(s) / 200.0f), centre, k_drop_zone_size);
        if (!crossed) chosen[static_cast<std::size_t>(placed++)] = f;
      }
    }
    for (float f : chosen) {
      Object& zone = w.create_object("DropZone", &paths);
      zone.set_layer(k_layer_dropzone);
      zone.transform().set_position(curves[i].point_at(f));
      zone.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = k_drop_zone_size, .is_trigger = true});
      if (PathLine::show_paths) look::drop_zone(w, zone, k_drop_zone_size);
    }
  }
  paths.add<ZeroPaths>().loop = true;

  Object& supply = w.create_object("P51Paths");
  for (std::size_t i = 0; i < k_supply_path.size(); ++i) {
    Object& o = w.create_object(air::names::P51Path0 + std::to_string(i), &supply);
    o.transform().set_position(k_supply_path[i]);
  }
  // The supply aircraft crosses once; an open path takes it off the far side.
  supply.add<P51Paths>().loop = false;
}

void bullet_item(World& w, Object& root) {
  root.set_layer(k_layer_gunshot);
  root.add<Bullet>();
  look::bullet_streak(w, root);
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.clip = sfx::bullet_whip(), .volume = 0.5f});
  // One push sends it off at 180 units a second, 3.6 units a physics step; its scale makes the
  // capsule an 8-unit streak in flight, so step follows step without a gap and it needs no
  // sweeping (which would cost more than the rest of the frame). After a hit it is a spark.
  root.add<engine::Body>(engine::BodyDesc{.mass = 1, .use_gravity = false, .drag = 0, .angular_drag = 0});
  root.add<engine::CapsuleCollider>(engine::CapsuleColliderDesc{.radius = 1, .height = 2, .direction = engine::Axis::Z});
}

void flak_item(World& w, Object& root) {
  root.set_layer(k_layer_gunshot);
  PoolEffect& fx = root.add<PoolEffect>();
  fx.burst = 24;
  fx.restart_on_enable = true;
  content::look::flak_burst(w, root);
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.clip = sfx::flak_burst(), .volume = 0.5f});
  // The burst's reach: what it shows is what it hits, for the second it hangs in the sky.
  root.add<engine::Body>(engine::BodyDesc{.use_gravity = false, .is_kinematic = true});
  root.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 9});
}

}  // namespace content::air_war
