#include "content/crates.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "content/catalogue.h"
#include "content/crates_look.h"
#include "content/crates_sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/ui.h"
#include "game/air/health_crate.h"
#include "game/air/mines.h"
#include "game/air/names.h"
#include "game/battle/button_cooldown.h"
#include "game/battle/game.h"
#include "game/battle/layers.h"

namespace content::crates {

namespace {

using engine::Object;
using engine::World;
namespace look = content::crates_look;
namespace sfx = content::crates_sounds;
namespace ui = engine::ui;

// The crate comes down over the submarine's casing, between the sail and the bow, so the
// player sees it fall onto the boat it mends.
constexpr float k_crate_zmin = 43, k_crate_zmax = 55;
// The submarine's hull as the crates feel it, in its own frame: the pressure hull and the sail.
constexpr glm::vec3 k_hull_size{3.4f, 3.4f, 21.0f}, k_hull_centre{0, 0, -1.5f};
constexpr glm::vec3 k_sail_size{1.4f, 2.8f, 4.8f}, k_sail_centre{0, 2.9f, 3.2f};
// Mines leave from just above the bow.
constexpr glm::vec3 k_launch_point{0, 3.0f, 57.0f};

void health_crate(World& w, Object& root) {
  root.set_layer(k_layer_crate);
  root.set_tag("HealthCrate");
  HealthCrate& crate = root.add<HealthCrate>();
  crate.zmin = k_crate_zmin;
  crate.zmax = k_crate_zmax;
  crate.Sfx_break = sfx::crate_break();
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.9f});
  look::health_crate(w, root);
  // Code moves it, so the body is kinematic; it still hears what it falls onto.
  root.add<engine::Body>(engine::BodyDesc{.use_gravity = false, .is_kinematic = true});
  root.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = glm::vec3(1.8f)});
}

void health_explosion(World& w, Object& root) { look::health_burst(w, root); }

void mine(World& w, Object& root) {
  root.set_layer(k_layer_mine);
  root.set_tag("Mine");
  Mine& m = root.add<Mine>();
  m.SFX_splash = sfx::mine_splash();
  root.add<engine::AudioSource>(engine::AudioSourceDesc{.volume = 0.8f});
  look::mine(w, root);
  root.add<engine::Body>(engine::BodyDesc{.mass = 1, .use_gravity = true, .angular_drag = 0.5f});
  // Horns and all: what a passing hull brushes against.
  root.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 1.2f});
}

void mine_splash(World& w, Object& root) { look::mine_splash(w, root); }

// Only `layer` and `with` meet: everything else passes through it.
void touches_only(engine::PhysicsWorld& physics, int layer, int with) {
  for (int other = 0; other < engine::k_layer_count; ++other) physics.set_layer_collision(layer, other, other == with);
}

// The shade's picture: a dark disc the size of the buttons' face, soft at its rim.
void ensure_shade(World& w) {
  auto* uis = w.system<ui::UiSystem>();
  if (uis == nullptr || uis->atlas().contains("button_cooldown")) return;
  auto* render = engine::renderer(w);
  if (render == nullptr || !render->draws()) {
    uis->atlas().add("button_cooldown", ui::SpriteFrame{.tint = ui::rgba32(4, 10, 18, 170), .placeholder = true});
    return;
  }
  static engine::TexturePtr disc = [] {
    auto t = engine::Texture::generate("hud/cooldown_disc", 128, 128, [](float u, float v) {
      float r = glm::length(glm::vec2(u - 0.5f, v - 0.5f)) * 2;
      float a = std::clamp((0.86f - r) / 0.04f, 0.0f, 1.0f);
      return glm::vec4(0.02f, 0.05f, 0.08f, 0.68f * a);
    });
    t->repeat = false;
    return t;
  }();
  render->add_texture(disc);
  uis->atlas().add("button_cooldown", ui::SpriteFrame{.texture = disc->name, .pixels = {128, 128}});
}

// A dark shade over the button that drains from the top as its wait runs out, with the seconds
// left in the middle.
void cooldown_shade(World& w, Object& button, std::function<ButtonCooldown::Wait()> source) {
  auto* b = button.get<ui::Button>();
  if (b == nullptr) return;
  ensure_shade(w);
  glm::vec2 size = b->size();
  Object& shade = w.create_object("Cooldown", &button);
  shade.set_layer(button.layer());
  auto& bar = shade.add<ui::ProgressBar>(ui::ProgressBarDesc{.size = size,
                                                             .depth = b->depth() + 1,
                                                             .value = 0,
                                                             .foreground = "button_cooldown",
                                                             .direction = ui::FillDirection::BottomToTop});
  Object& count = w.create_object("Countdown", &button);
  count.set_layer(button.layer());
  auto& label = count.add<ui::Label>(ui::LabelDesc{
      .size = {size.x, 40}, .colour = ui::rgba32(235, 240, 245), .depth = b->depth() + 2, .font_size = 30});
  auto& cd = button.add<ButtonCooldown>();
  cd.button = b;
  cd.shade = &bar;
  cd.countdown = &label;
  cd.source = std::move(source);
}

Registration reg([](engine::Catalogue& c) {
  c.add_template(air::names::HealthCrate, health_crate);
  c.add_template(air::names::healthexplosion, health_explosion);
  c.add_template(air::names::Mine, mine);
  c.add_template(air::names::MineSplash, mine_splash);
});

}  // namespace

void equip_battle(World& w, const BattleParts& parts) {
  if (auto* physics = w.system<engine::PhysicsWorld>()) {
    // Mines meet the vessels and nothing else: they fall through the sea, and the player's own
    // torpedoes and shots pass them by.
    touches_only(*physics, k_layer_mine, k_layer_ship);
    // A crate falls through everything in the lanes and opens on the submarine alone.
    touches_only(*physics, k_layer_crate, k_layer_submarine);
    touches_only(*physics, k_layer_submarine, k_layer_crate);
  }

  if (parts.submarine != nullptr) {
    Object& hull = w.create_object("HullContact", parts.submarine);
    hull.set_layer(k_layer_submarine);
    hull.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = k_hull_size, .center = k_hull_centre});
    Object& sail = w.create_object("SailContact", parts.submarine);
    sail.set_layer(k_layer_submarine);
    sail.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = k_sail_size, .center = k_sail_centre});
  }

  Object& point = w.create_object(air::names::MineLaunchPoint);
  point.transform().set_position(k_launch_point);
  Object& mines_obj = w.create_object(air::names::MinesObject);
  Mines& mines = mines_obj.add<Mines>();
  mines.MineLaunchPoint = &point;

  Game* game = parts.game != nullptr ? parts.game->get<Game>() : nullptr;
  if (parts.mine_button != nullptr) {
    if (auto* b = parts.mine_button->get<ui::Button>())
      b->on_click = {engine::Ref<Object>(&mines_obj), air::names::OnLaunchMine};
    engine::Ref<Mines> m = &mines;
    cooldown_shade(w, *parts.mine_button, [m]() -> ButtonCooldown::Wait {
      const Mines* l = m.get();
      if (l == nullptr) return {};
      if (Mines::minesactive >= Mines::k_max_active) return {.note = "FULL"};
      return {.left = l->nextfire - static_cast<float>(l->world().clock().time()), .period = l->firerate};
    });
  }
  if (parts.health_button != nullptr && game != nullptr) {
    engine::Ref<Game> g = game;
    cooldown_shade(w, *parts.health_button, [g]() -> ButtonCooldown::Wait {
      const Game* c = g.get();
      if (c == nullptr) return {};
      return {.left = c->nexthealthcrate - static_cast<float>(c->world().clock().time()),
              .period = Game::health_crate_cooldown()};
    });
  }
}

}  // namespace content::crates
