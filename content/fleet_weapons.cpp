#include "content/fleet_weapons.h"

#include "content/catalogue.h"
#include "content/fleet_look.h"
#include "content/fleet_sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "engine/render/text_mesh.h"
#include "game/fleet/enemy_torpedo.h"
#include "game/fleet/names.h"
#include "game/fleet/projectiles.h"

namespace content::fleet_weapons {

namespace {

using engine::Object;
using engine::World;
namespace look = content::fleet_look;
namespace sfx = content::fleet_sounds;

void depth_charge(World& w, Object& root) {
  root.set_layer(k_layer_enemy_weapon);
  root.set_tag("DepthCharge");
  DepthCharge& dc = root.add<DepthCharge>();
  dc.Sfx_depth1 = sfx::depth_launch();
  dc.Sfx_whistle1 = sfx::whistle1();
  dc.Sfx_whistle2 = sfx::whistle2();
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.7f});
  look::depth_charge(w, root);
  root.add<engine::Body>(engine::BodyDesc{.mass = 1, .use_gravity = true, .angular_drag = 0.5f});
  root.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 0.7f});
}

// The missile body flies itself: a steady push along its facing against a drag that holds it near
// 40 units a second, so from the farthest lane it reaches the submarine in about 5 s of its 10.
void missile_body(World& w, Object& root) {
  root.set_layer(k_layer_enemy_weapon);
  root.set_tag("Missile");
  root.add<AT4Shell>();
  root.add<engine::AudioSource>(
      engine::AudioSourceDesc{.clip = sfx::missile_motor(), .volume = 0.6f, .play_on_enable = true});
  look::missile(w, root);
  root.add<engine::Body>(engine::BodyDesc{.mass = 1, .use_gravity = false, .drag = 1});
  root.add<engine::ConstantForce>(engine::ConstantForceDesc{.relative_force = {0, 0, 40}});
  root.add<engine::CapsuleCollider>(engine::CapsuleColliderDesc{.radius = 0.4f, .height = 4.5f, .direction = engine::Axis::Z});
}

void flame(World& w, Object& root) {
  root.add<TrackObject>();
  look::launch_flame(w, root);
}

// Code runs the enemy torpedoes, so their bodies are kinematic; they carry their sonar.
template <class T>
void enemy_torpedo(World& w, Object& root) {
  root.set_layer(k_layer_enemy_weapon);
  root.set_tag("EnemyTorpedo");
  T& t = root.add<T>();
  t.SFX_Sonar = sfx::sonar_ping();
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.7f});
  look::enemy_torpedo(w, root);
  root.add<engine::Body>(engine::BodyDesc{.use_gravity = false, .is_kinematic = true});
  root.add<engine::CapsuleCollider>(engine::CapsuleColliderDesc{.radius = 0.6f, .height = 6, .direction = engine::Axis::Z});
}

void escaped_notice(World& w, Object& root) {
  root.transform().set_position({0, 17, 75});
  root.add<engine::TextMesh>(engine::TextMeshDesc{.text = "ESCAPED!", .color = {1, 0.42f, 0.3f, 1}, .size = 5});
  w.destroy(root, 2.0f);
}

Registration reg([](engine::Catalogue& c) {
  namespace names = fleet::names;
  c.add_template(names::depthcharge, depth_charge);
  c.add_template(names::AT4Shell, missile_body);
  c.add_template(names::Flame, flame);
  c.add_template(names::tigerfishPT, enemy_torpedo<TorpedoPT>);
  c.add_template(names::tigerfishPT2, enemy_torpedo<TorpedoPT2>);
  c.add_template(names::Escaped, escaped_notice);
});

}  // namespace

void set_collisions(World& w) {
  auto* physics = w.system<engine::PhysicsWorld>();
  if (physics == nullptr) return;
  for (int other : {k_layer_sea, k_layer_enemy_weapon}) physics->set_layer_collision(k_layer_enemy_weapon, other, false);
  physics->set_layer_collision(k_layer_ship, k_layer_sea, false);
  physics->set_layer_collision(k_layer_ship, k_layer_ship, false);
}

// The shell weighs a little under one unit: its single push of 4100 over one physics step sends it
// off at about 90 units a second, enough on its 0.12 slope to carry from the farthest lane.
void shell_item(World& w, Object& root) {
  root.set_layer(k_layer_enemy_weapon);
  root.set_tag("Shell");
  Shell& s = root.add<Shell>();
  s.Sfx_Fire1 = sfx::gun_fire1();
  s.Sfx_Fire2 = sfx::gun_fire2();
  s.Sfx_whistle1 = sfx::whistle1();
  s.Sfx_whistle2 = sfx::whistle2();
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.8f});
  look::shell(w, root);
  root.add<engine::Body>(engine::BodyDesc{.mass = 0.9f, .use_gravity = true, .continuous = true});
  root.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 0.5f});
}

// The gun's report comes from the shell it fires; the flash is light only.
void flash_item(World& w, Object& root) { look::gun_flash(w, root); }

}  // namespace content::fleet_weapons
